#pragma once

#include "transport/RConOptions.h"
#include "transport/RConResult.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace vx {

// One request/reply exchange with a game server: up to three transmissions,
// repeated only after a timeout, each on a socket of its own that is closed
// when the exchange ends. A request that loads a map is sent once.
class RCon final {
public:
    RCon() = delete;

    // Blocks the calling thread until the exchange ends. Only the low 16 bits
    // of the port are used. Text is UTF-8; it travels as Windows-1252.
    static RConReply sendTo(const std::string &host, std::int64_t port, const std::string &password,
                            const std::string &command, const RConOptions &options = {});

    // Servers never execute a request line of 1,024 bytes or more.
    static constexpr std::size_t kMaxRequestBytes = 1023;

    static std::string resultStr(RConResult code);
};

// The exchange as a value, so that callers can be handed another one in tests.
using RConExchange = std::function<RConReply(const std::string &host, std::int64_t port,
                                             const std::string &password, const std::string &command)>;

inline RConExchange defaultExchange()
{
    return [](const std::string &host, std::int64_t port, const std::string &password, const std::string &command) {
        return RCon::sendTo(host, port, password, command);
    };
}

// The exchange with other options than the defaults (a longer or shorter
// wait for map commands).
inline RConExchange exchangeWithOptions(RConOptions options)
{
    return [options](const std::string &host, std::int64_t port, const std::string &password,
                     const std::string &command) { return RCon::sendTo(host, port, password, command, options); };
}

} // namespace vx
