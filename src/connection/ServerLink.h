#pragma once

#include "base/Observers.h"

#include <chrono>
#include <optional>
#include <string>

namespace vx {

class ConnectionParticipants;

// What the connection area needs of the server connection: connecting and
// disconnecting. CoDServer implements it beside GameServer.
class ServerLink {
public:
    virtual ~ServerLink() = default;
    // Runs the whole handshake; it shows its own alerts.
    virtual void connectToHost(const std::string &host, const std::string &port, const std::string &password) = 0;
    virtual bool isConnected() const = 0;
    virtual bool isRanked() const = 0;
    virtual void disconnect() = 0;

    // The subsystems' steps before, during and after an attempt and on disconnect.
    virtual ConnectionParticipants &participants() = 0;
    // The new password, on the main thread, once a set of "rcon_password" succeeded.
    virtual Observers<const std::string &> &passwordChanges() = 0;

    // Since when the connected server has left its exchanges unanswered;
    // none while it answers. Told on the main thread when that changes.
    virtual std::optional<std::chrono::system_clock::time_point> notAnsweringSince() const = 0;
    virtual Observers<> &answeringChanges() = 0;
};

} // namespace vx
