#pragma once

#include "transport/RConResult.h"

#include <functional>
#include <map>
#include <optional>
#include <string>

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
