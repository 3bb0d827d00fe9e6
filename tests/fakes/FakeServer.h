#pragma once

#include "connection/GameServer.h"

#include <algorithm>
#include <deque>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace vx::test {

// The server connection as a subsystem sees it, without a network. Commands
// are refused while not connected, recorded, and answered from a table
// (success with an empty text for commands it does not know). Sets are
// recorded and answered from a queue; the cache takes a value only when the
// set went through without a word from the server and the cache held it.
class FakeServer final : public GameServer {
public:
    RConReply sendCommand(const std::string &command) override
    {
        if (!connected)
            return {RConResultError, "Not connected to a game server."};
        sent.push_back(command);
        if (auto it = replies.find(command); it != replies.end())
            return it->second;
        return {RConResultSuccess, {}};
    }
    RConReply setDvar(const std::string &name, const std::string &value) override
    {
        sets.emplace_back(name, value);
        RConReply reply{RConResultSuccess, ""};
        if (!setReplies.empty()) {
            reply = setReplies.front();
            setReplies.pop_front();
        }
        if (reply.ok() && reply.text.empty() && dvars.count(name))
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
    std::map<std::string, std::string> dvarList() const override { return dvars; }

    bool isConnected() const override { return connected; }
    bool isRanked() const override { return ranked; }
    bool playlistsActive() const override { return playlists; }

    std::size_t count(const std::string &command) const
    {
        return static_cast<std::size_t>(std::count(sent.begin(), sent.end(), command));
    }

    bool connected = true;
    bool ranked = false;
    bool playlists = false;
    std::map<std::string, std::string> dvars;
    std::map<std::string, std::string> serverValues; // what a re-read finds
    std::map<std::string, RConReply> replies;        // command -> reply
    std::deque<RConReply> setReplies;                // one per set, in order
    std::vector<std::string> sent;
    std::vector<std::pair<std::string, std::string>> sets;
    std::vector<std::string> rereads;
};

} // namespace vx::test
