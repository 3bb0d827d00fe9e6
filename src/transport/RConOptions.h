#pragma once

#include "transport/ReceiveLimits.h"

#include <atomic>
#include <chrono>
#include <memory>

namespace vx {

class ServerReplyTimes;

// What a caller may tune about one exchange.
struct RConOptions {
    // A map command answers only once the server has loaded the map, so it
    // waits this long for the first datagram of its reply.
    std::chrono::milliseconds mapCommandTimeout{30000};
    // The traffic log's switch as the console's preferences set it, read at
    // every exchange; the environment variable VantorelixLog=1 turns the log
    // on as well.
    std::shared_ptr<const std::atomic<bool>> trafficLog{};
    ReceiveLimits limits;
    // The reply times learned on earlier exchanges, shared by every exchange
    // of one chain: a request that changes something waits for a reply in
    // proportion to them before it is sent again. None: every such request
    // waits the shortest of those waits.
    std::shared_ptr<ServerReplyTimes> replyTimes;
};

} // namespace vx
