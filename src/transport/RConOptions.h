#pragma once

#include "transport/ReceiveLimits.h"

#include <chrono>

namespace vx {

// What a caller may tune about one exchange.
struct RConOptions {
    // A map command answers only once the server has loaded the map, so it
    // waits this long for the first datagram of its reply.
    std::chrono::milliseconds mapCommandTimeout{30000};
    ReceiveLimits limits;
};

} // namespace vx
