#pragma once

#include "transport/RConResult.h"

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vx {

// What every subsystem needs of the one server connection. CoDServer
// implements it; tests use the fake beside the other fakes.
class GameServer {
public:
    virtual ~GameServer() = default;

    // A console command: echoed, recorded in the history, then exchanged.
    // The reply carries the engine's refusal, if any (commandOutcome), so
    // `ok()` says whether the command was carried out.
    virtual RConReply sendCommand(const std::string &command) = 0;
    // The same command for what a timer starts, whose exchange must never
    // hold the window's input: it runs off the calling thread, and `done`
    // runs later on the main thread with the reply. Without such a thread it
    // is sendCommand.
    virtual void sendCommandInBackground(const std::string &command, std::function<void(const RConReply &)> done)
    {
        done(sendCommand(command));
    }
    // "setadmindvar name "value"": echoed and recorded like a command; the
    // cache takes the value only when the server accepted it. A set that
    // setRefusalReason refuses is not sent: the reply's text gives the reason.
    virtual RConReply setDvar(const std::string &name, const std::string &value) = 0;

    // Several commands, sets and reads sent packed: as many in one request
    // as fit (packIntoRequests), the reply split per command; one reply per
    // command, in order, each under the outcome rule. A command whose share
    // of a joint reply cannot be told is sent again alone, so every result
    // is per command. With packing off, or to a server that runs only the
    // first command of a request, each goes alone. `afterRequest`, when
    // given, runs after each request with how many of the commands are done
    // and may stop the run there (false): the replies then cover only the
    // commands sent.
    using PackedProgress = std::function<bool(std::size_t done)>;

    // Each "setadmindvar name "value"" as setDvar would send it (the value
    // rule, echo, history, the cache taking each accepted value); a request
    // holding sets may be resent only as a change may.
    virtual std::vector<RConReply> setDvars(const std::vector<std::pair<std::string, std::string>> &assignments,
                                            const PackedProgress &afterRequest = {})
    {
        std::vector<RConReply> replies;
        for (const auto &[name, value] : assignments) {
            replies.push_back(setDvar(name, value));
            if (afterRequest && !afterRequest(replies.size()))
                break;
        }
        return replies;
    }
    // Reads of dvars by name: the query's reply (`"name" is: "…"`, refused
    // when the server knows no such dvar); the cache takes each value as a
    // single query's would. Sent as reads.
    virtual std::vector<RConReply> queryDvars(const std::vector<std::string> &names)
    {
        std::vector<RConReply> replies;
        for (const auto &name : names)
            replies.push_back(sendCommand(name));
        return replies;
    }
    // Console commands, each echoed and recorded as sendCommand's; only
    // those whose output a joint reply tells apart share a request.
    virtual std::vector<RConReply> sendCommands(const std::vector<std::string> &commands)
    {
        std::vector<RConReply> replies;
        for (const auto &command : commands)
            replies.push_back(sendCommand(command));
        return replies;
    }
    // The same for what a timer starts: off the calling thread, `done` later
    // on the main thread. Without such a thread it is sendCommands.
    virtual void sendCommandsInBackground(const std::vector<std::string> &commands,
                                          std::function<void(const std::vector<RConReply> &)> done)
    {
        done(sendCommands(commands));
    }

    // Drops the dvar from the cache and queries the server for it again.
    virtual void updateDvarFromServer(const std::string &name) = 0;

    // Values and defaults are kept as the server holds them, colour codes
    // and all: what is shown or compared strips them (stringByStrippingColorCodes),
    // an edit starts from the value itself.
    // The cached value; none when the cache has no entry for the dvar.
    virtual std::optional<std::string> dvarValue(const std::string &name) const = 0;
    // The server's default for a dvar, as its last query reply gave it
    // (a dump carries none); none when no reply told.
    virtual std::optional<std::string> dvarDefault(const std::string &name) const = 0;
    // A snapshot of the whole cache.
    virtual std::map<std::string, std::string> dvarList() const = 0;

    virtual bool isConnected() const = 0;
    // False from an exchange the server left unanswered until one it answers.
    virtual bool isAnswering() const { return true; }
    virtual bool isRanked() const = 0;
    virtual bool playlistsActive() const = 0;
};

} // namespace vx
