#pragma once

#include "connection/CatalogDvars.h"

namespace vx {

// The handshake as a participant sees it once the server's kind is known.
class Handshake {
public:
    virtual ~Handshake() = default;
    virtual bool isRanked() const = 0;
    // Checks the dvars against what the server's dump held, asking the
    // server only when the dump came incomplete, and reports the unknown
    // ones in one alert. False when an exchange failed: the attempt ends.
    virtual bool checkDvars(const CatalogDvars &dvars) = 0;
};

// A subsystem's part in connecting and disconnecting. Participants run in
// the order they were registered (ConnectionParticipants); each step has
// nothing to do unless overridden.
class ConnectionParticipant {
public:
    virtual ~ConnectionParticipant() = default;
    // Before anything is sent, on every attempt (also one that then fails).
    virtual void beforeConnect() {}
    // During the handshake, after the tab set is shown. False ends the
    // attempt as a failed connect; later participants do not run.
    virtual bool duringHandshake(Handshake &handshake)
    {
        (void)handshake;
        return true;
    }
    // After a successful attempt.
    virtual void afterConnect() {}
    // When the administrator disconnects.
    virtual void onDisconnect() {}
};

} // namespace vx
