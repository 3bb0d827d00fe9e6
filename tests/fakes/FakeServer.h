#pragma once

#include "connection/CommandOutcome.h"
#include "connection/GameServer.h"

#include <algorithm>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace vx::test {

// The server connection as a subsystem sees it, without a network. Commands
// and sets are refused while not connected and recorded; a set the
// connection would not send is refused with its reason and not recorded. A
// command is answered from `replyFor` when it names it, else from the
// `replies` queue, else with success and an empty text. A set is answered
// from `setReplies`, else from `replies`, else with success. Every answer
// goes through the connection's outcome rule, so the engine's refusals come
// back marked; the cache takes the value only when the set was carried out
// and the cache held the dvar.
class FakeServer final : public GameServer {
public:
    RConReply sendCommand(const std::string &command) override
    {
        if (!connected)
            return {RConResultError, "Not connected to a game server."};
        sent.push_back(command);
        commands.push_back(command);
        if (whileSending)
            whileSending(command);
        if (auto it = replyFor.find(command); it != replyFor.end())
            return commandOutcome(command, it->second);
        return commandOutcome(command, next(replies));
    }
    // Answered at once, unless `holdBackground` keeps it for releaseBackground().
    void sendCommandInBackground(const std::string &command, std::function<void(const RConReply &)> done) override
    {
        if (!holdBackground) {
            done(sendCommand(command));
            return;
        }
        background.emplace_back(command, std::move(done));
    }
    // Answers the oldest held background command; false when none waits.
    bool releaseBackground()
    {
        if (background.empty())
            return false;
        auto [command, done] = std::move(background.front());
        background.pop_front();
        done(sendCommand(command));
        return true;
    }
    RConReply setDvar(const std::string &name, const std::string &value) override
    {
        if (!connected)
            return {RConResultError, "Not connected to a game server."};
        if (auto reason = setRefusalReason(name, value))
            return {RConResultError, std::move(*reason)};
        const std::string command = setCommandText(name, value);
        sets.emplace_back(name, value);
        commands.push_back(command);
        const RConReply reply = commandOutcome(command, setReplies.empty() ? next(replies) : next(setReplies));
        if (reply.ok() && dvars.count(name))
            dvars[name] = value;
        return reply;
    }
    void updateDvarFromServer(const std::string &name) override
    {
        rereads.push_back(name);
        dvars[name] = serverValues[name];
    }

    std::optional<std::string> dvarValue(const std::string &name) const override
    {
        const auto found = dvars.find(name);
        if (found == dvars.end())
            return std::nullopt;
        return found->second;
    }
    std::optional<std::string> dvarDefault(const std::string &name) const override
    {
        const auto found = defaults.find(name);
        if (found == defaults.end())
            return std::nullopt;
        return found->second;
    }
    std::map<std::string, std::string> dvarList() const override { return dvars; }

    bool isConnected() const override { return connected; }
    bool isAnswering() const override { return answering; }
    bool isRanked() const override { return ranked; }
    bool playlistsActive() const override { return playlists; }

    std::size_t count(const std::string &command) const
    {
        return static_cast<std::size_t>(std::count(sent.begin(), sent.end(), command));
    }

    bool connected = true;
    bool answering = true;
    bool holdBackground = false;
    // Runs inside every command's exchange, as a click in the window would.
    std::function<void(const std::string &)> whileSending;
    std::deque<std::pair<std::string, std::function<void(const RConReply &)>>> background;
    bool ranked = false;
    bool playlists = false;
    std::map<std::string, std::string> dvars;
    std::map<std::string, std::string> defaults;     // what query replies gave
    std::map<std::string, std::string> serverValues; // what a re-read finds
    std::map<std::string, RConReply> replyFor;       // command -> its reply, every time
    std::deque<RConReply> replies;                   // the next replies, in order
    std::deque<RConReply> setReplies;                // one per set, in order
    std::vector<std::string> sent;                   // the commands
    std::vector<std::string> commands;               // the commands and the sets, as sent
    std::vector<std::pair<std::string, std::string>> sets;
    std::vector<std::string> rereads;

private:
    static RConReply next(std::deque<RConReply> &queue)
    {
        if (queue.empty())
            return {RConResultSuccess, {}};
        RConReply reply = queue.front();
        queue.pop_front();
        return reply;
    }
};

} // namespace vx::test
