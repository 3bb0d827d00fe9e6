#pragma once

#include "base/TextUtils.h"
#include "connection/CommandOutcome.h"
#include "connection/GameServer.h"
#include "connection/PackedRun.h"
#include "connection/ReplySplitter.h"
#include "transport/RequestPacking.h"

#include <algorithm>
#include <atomic>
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
//
// The packed calls (setDvars, queryDvars, sendCommands) pack and split
// through the connection's own code (runPacked): each request is recorded in
// `requests` and answered with its commands' answers one after another (only
// the first's when `firstCommandOnly`); a query with no reply of its own is
// answered (in queryDvars, and the connection's read after sets) from
// `serverValues`, then `dvars`, as the engine prints it.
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
    void sendCommandsInBackground(const std::vector<std::string> &list,
                                  std::function<void(const std::vector<RConReply> &)> done) override
    {
        if (!holdBackground) {
            done(sendCommands(list));
            return;
        }
        backgroundBatches.emplace_back(list, std::move(done));
    }
    // Answers the oldest held background command, then the oldest held
    // batch; false when none waits.
    bool releaseBackground()
    {
        if (background.empty() && !backgroundBatches.empty()) {
            auto [list, done] = std::move(backgroundBatches.front());
            backgroundBatches.pop_front();
            done(sendCommands(list));
            return true;
        }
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
    std::vector<RConReply> setDvars(const std::vector<std::pair<std::string, std::string>> &assignments,
                                    const PackedProgress &afterRequest = {}) override
    {
        std::vector<RConReply> replies(assignments.size(), RConReply{RConResultError, "Not connected to a game server."});
        if (!connected)
            return replies;
        std::vector<std::size_t> assignmentOf;
        PackedRun run = packedRun();
        for (std::size_t i = 0; i < assignments.size(); ++i) {
            if (auto reason = setRefusalReason(assignments[i].first, assignments[i].second)) {
                replies[i] = {RConResultError, std::move(*reason)};
                continue;
            }
            run.commands.push_back(setCommandText(assignments[i].first, assignments[i].second));
            assignmentOf.push_back(i);
        }
        const auto settled = [&](std::size_t sent) {
            return sent < assignmentOf.size() ? assignmentOf[sent] : assignments.size();
        };
        run.afterRequest = [&](std::size_t first, std::size_t count, const std::vector<RConReply> &sent) {
            for (std::size_t k = first; k < first + count; ++k) {
                const auto &[name, value] = assignments[assignmentOf[k]];
                sets.emplace_back(name, value);
                commands.push_back(run.commands[k]);
                if (sent[k].ok() && dvars.count(name))
                    dvars[name] = value;
            }
            return !afterRequest || afterRequest(settled(first + count));
        };
        const auto sent = runPacked(run, support);
        for (std::size_t k = 0; k < sent.size(); ++k)
            replies[assignmentOf[k]] = sent[k];
        if (sent.size() < assignmentOf.size())
            replies.resize(settled(sent.size()));
        return replies;
    }
    std::vector<RConReply> queryDvars(const std::vector<std::string> &names) override
    {
        if (!connected)
            return std::vector<RConReply>(names.size(), RConReply{RConResultError, "Not connected to a game server."});
        PackedRun run = packedRun(true);
        run.commands = names;
        run.resendOf = [](std::size_t) { return ResendClass::Read; };
        auto replies = runPacked(run, support);
        for (std::size_t i = 0; i < names.size(); ++i) {
            queried.push_back(names[i]);
            const auto quoted = quotedStrings(replies[i].text);
            if (replies[i].ok() && quoted.size() >= 3) {
                std::string value = quoted[1].substr(1, quoted[1].size() - 2);
                if (value.ends_with("^7"))
                    value.resize(value.size() - 2);
                dvars[names[i]] = value;
            }
        }
        return replies;
    }
    std::vector<RConReply> sendCommands(const std::vector<std::string> &list) override
    {
        if (!connected)
            return std::vector<RConReply>(list.size(), RConReply{RConResultError, "Not connected to a game server."});
        PackedRun run = packedRun();
        run.commands = list;
        for (const auto &command : list) {
            sent.push_back(command);
            commands.push_back(command);
            if (whileSending)
                whileSending(command);
        }
        return runPacked(run, support);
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
    std::deque<std::pair<std::vector<std::string>, std::function<void(const std::vector<RConReply> &)>>>
        backgroundBatches;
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
    std::vector<std::string> queried;  // the names queryDvars read
    // Packing: the requests as sent, whether to pack, a server that runs
    // only the first command of each request, what the runs learned.
    std::vector<std::string> requests;
    bool packing = true;
    bool firstCommandOnly = false;
    std::atomic<PackingSupport> support{PackingSupport::Unknown};

private:
    // `reads`: a query with no reply of its own is answered from the values.
    PackedRun packedRun(bool reads = false)
    {
        PackedRun run;
        run.passwordBytes = wireBytes(dvars.count("rcon_password") ? dvars.at("rcon_password") : std::string());
        run.packing = packing;
        run.send = [this, reads](const std::string &request, ResendClass) { return answerRequest(request, reads); };
        return run;
    }
    RConReply answerRequest(const std::string &request, bool reads)
    {
        requests.push_back(request);
        RConReply joint{RConResultSuccess, {}};
        const auto parts = splitRequest(request);
        for (std::size_t i = 0; i < parts.size(); ++i) {
            const std::string &command = parts[i];
            // The read the connection puts after sets while it does not know
            // whether the server runs them all.
            const bool probe = parts.size() > 1 && i + 1 == parts.size() && command == kPackingProbeDvar &&
                               support == PackingSupport::Unknown;
            const RConReply one = answerOne(command, reads || probe, probe);
            if (one.code != RConResultSuccess)
                return one;
            joint.text += one.text;
            if (firstCommandOnly)
                break;
        }
        return joint;
    }
    RConReply answerOne(const std::string &command, bool reads, bool probe = false)
    {
        if (auto it = replyFor.find(command); it != replyFor.end())
            return it->second;
        const bool set = startsWithString(command, "setadmindvar ");
        // The probe never takes a queued reply.
        const bool answeredFromValues = probe || (reads && replies.empty());
        if (set && !setReplies.empty())
            return next(setReplies);
        if (!answeredFromValues && !replies.empty())
            return next(replies);
        if (answeredFromValues && packedKindOf(command) == PackedKind::Query) {
            const auto server = serverValues.find(command);
            const auto cached = dvars.find(command);
            if (server == serverValues.end() && cached == dvars.end())
                return {RConResultSuccess, "Unknown command \"" + command + "\"\n"};
            const std::string &value = server != serverValues.end() ? server->second : cached->second;
            return {RConResultSuccess, "\"" + command + "\" is: \"" + value + "^7\" default: \"^7\"\n"
                                       "  Domain is any text\n"};
        }
        return {RConResultSuccess, {}};
    }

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
