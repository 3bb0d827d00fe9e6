#pragma once

#include <chrono>
#include <cstddef>

namespace vx {

// How much one reply may hold and how long collecting it may take. A server
// that keeps sending would otherwise hold the exchange, and the memory of its
// text, without end; past either limit the reply is dropped whole.
struct ReceiveLimits {
    std::size_t maxReplyBytes = std::size_t{16} * 1024 * 1024;
    std::chrono::milliseconds maxReceiveTime{30000};
};

} // namespace vx
