/*
 * Serialises exchanges by ticket: a call takes the next number, sleeps until the serving counter
 * reaches it, runs, then advances the counter. Both counters change only under the mutex. The
 * closing functions wrap an exchange in such a queue.
 */
#include "transport/ExchangeQueue.h"

#include "transport/ReplyTimes.h"

#include <utility>

namespace vx {

namespace {

// Ends the turn however the exchange left, so a throwing one cannot hold the
// queue for good.
class Turn final {
public:
    Turn(std::mutex &mutex, std::condition_variable &turn, std::uint64_t &serving)
        : m_mutex(mutex), m_turn(turn), m_serving(serving)
    {
    }
    ~Turn()
    {
        {
            std::lock_guard lock(m_mutex);
            ++m_serving;
        }
        // Each waiter holds a different ticket, so waking just one could leave the next in line
        // asleep.
        m_turn.notify_all();
    }
    Turn(const Turn &) = delete;
    Turn &operator=(const Turn &) = delete;

private:
    std::mutex &m_mutex;
    std::condition_variable &m_turn;
    std::uint64_t &m_serving;
};

} // namespace

RConReply ExchangeQueue::run(const std::function<RConReply()> &exchange)
{
    {
        std::unique_lock lock(m_mutex);
        const std::uint64_t ticket = m_nextTicket++;
        m_turn.wait(lock, [&] { return m_serving == ticket; });
    }
    // Built after the lock above is released, since its destructor takes the same mutex; callers
    // can still queue during the exchange.
    const Turn turn(m_mutex, m_turn, m_serving);
    return exchange();
}

std::uint64_t ExchangeQueue::pending() const
{
    std::lock_guard lock(m_mutex);
    // With tickets 0 to 4 issued and 3 running, 5 - 3 gives 2.
    return m_nextTicket - m_serving;
}

RConExchange queuedExchange(RConExchange exchange, std::shared_ptr<ExchangeQueue> queue)
{
    return [exchange = std::move(exchange), queue = std::move(queue)](
               const std::string &host, std::int64_t port, const std::string &password, const std::string &command,
               ResendClass resend) {
        return queue->run([&] { return exchange(host, port, password, command, resend); });
    };
}

RConExchange serverExchange(RConOptions options)
{
    if (!options.replyTimes)
        options.replyTimes = std::make_shared<ServerReplyTimes>();
    return queuedExchange(exchangeWithOptions(std::move(options)));
}

} // namespace vx
