#pragma once

#include <string>

namespace vx {

// Outcome of one exchange with a game server. The values travel between every
// layer that talks to a server, so they never change.
enum RConResult : unsigned {
    RConResultSuccess = 0,         // a valid reply arrived; its text is returned
    RConResultTimedOut = 1,        // no reply datagram within the timeout
    RConResultInvalidPassword = 2, // password refused, or the server has none set
    RConResultInvalidPacket = 3,   // a reply datagram failed the header check
    RConResultNullReply = 4,       // the server sent a zero-length datagram
    RConResultError = 5,           // socket error, unreachable server, unusable host
};

// What every operation that talks to the server returns: the code and the
// server's reply on success, or the failure text otherwise.
struct RConReply {
    RConResult code = RConResultError;
    std::string text;
    // The reply arrived, but the engine refused the command in it (a set it
    // would not make, an unknown command, a client number it would not take);
    // the text is the engine's own. Only the server connection marks it.
    bool refused = false;

    // The command was carried out: a reply arrived and did not refuse it.
    bool ok() const { return code == RConResultSuccess && !refused; }
};

} // namespace vx
