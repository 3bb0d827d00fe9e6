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

    bool ok() const { return code == RConResultSuccess; }
};

} // namespace vx
