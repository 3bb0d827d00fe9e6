#pragma once

#include "transport/RCon.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

namespace vx {

// One server's exchanges, one at a time, first come first served, from
// whichever thread they come. Two exchanges in flight at once break the
// server's 500 ms spacing between requests (it drops the later one) and can
// take each other's replies.
class ExchangeQueue final {
public:
    // Runs `exchange` once every exchange asked for before has ended, and
    // blocks the calling thread until then and until it returns. Not to be
    // called from inside an exchange of the same queue: that would wait for
    // itself.
    RConReply run(const std::function<RConReply()> &exchange);

    // How many calls are waiting or running (for tests and diagnostics).
    std::uint64_t pending() const;

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_turn;
    std::uint64_t m_nextTicket = 0;
    std::uint64_t m_serving = 0;
};

// `exchange` behind `queue`: a drop-in exchange whose every call, also
// through a copy of it, waits its turn in the queue.
RConExchange queuedExchange(RConExchange exchange,
                            std::shared_ptr<ExchangeQueue> queue = std::make_shared<ExchangeQueue>());

// The exchange chain of one server connection as the program builds it:
// RCon with `options`, the reply times its exchanges learn kept beside its
// one queue (unless `options` brings them), every call through that queue.
RConExchange serverExchange(RConOptions options = {});

} // namespace vx
