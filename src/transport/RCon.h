#pragma once

#include "transport/RConOptions.h"
#include "transport/RConResult.h"
#include "transport/ResendClass.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace vx {

// One request/reply exchange with a game server: up to three transmissions,
// repeated only after a timeout, each on a socket of its own that is closed
// when the exchange ends. A read is sent again after half a second; a request
// that changes something only after a silence fitted to the server (see
// ReplyTimeEstimate); a request that loads a map is sent once.
class RCon final {
public:
    RCon() = delete;

    // Blocks the calling thread until the exchange ends. Only the low 16 bits
    // of the port are used. Text is UTF-8; it travels as Windows-1252.
    // A map command in the request makes it one whatever `resend` says.
    static RConReply sendTo(const std::string &host, std::int64_t port, const std::string &password,
                            const std::string &command, ResendClass resend, const RConOptions &options = {});
    // The class from the text alone, as for a caller that knows no dvars.
    static RConReply sendTo(const std::string &host, std::int64_t port, const std::string &password,
                            const std::string &command, const RConOptions &options = {});

    // Servers never execute a request line of 1,024 bytes or more.
    static constexpr std::size_t kMaxRequestBytes = 1023;

    static std::string resultStr(RConResult code);
};

// The exchange as a value, so that callers can be handed another one in tests.
// The caller says how the request may be resent: it knows what a bare word
// names.
using RConExchange =
    std::function<RConReply(const std::string &host, std::int64_t port, const std::string &password,
                            const std::string &command, ResendClass resend)>;

// The exchange with other options than the defaults (a longer or shorter
// wait for map commands, the reply times of a chain).
inline RConExchange exchangeWithOptions(RConOptions options)
{
    return [options = std::move(options)](const std::string &host, std::int64_t port, const std::string &password,
                                          const std::string &command, ResendClass resend) {
        return RCon::sendTo(host, port, password, command, resend, options);
    };
}

inline RConExchange defaultExchange() { return exchangeWithOptions({}); }

} // namespace vx
