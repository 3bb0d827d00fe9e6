#pragma once

#include "transport/ReceiveLimits.h"

#include <chrono>
#include <memory>

namespace vx {

class ServerReplyTimes;

// What a caller may tune about one exchange.
struct RConOptions {
    // A map command answers only once the server has loaded the map, so it
    // waits this long for the first datagram of its reply.
    std::chrono::milliseconds mapCommandTimeout{30000};
    ReceiveLimits limits;
    // The reply times learned on earlier exchanges, shared by every exchange
    // of one chain: a request that changes something waits for a reply in
    // proportion to them before it is sent again. None: every such request
    // waits the shortest of those waits.
    std::shared_ptr<ServerReplyTimes> replyTimes;
};

} // namespace vx
