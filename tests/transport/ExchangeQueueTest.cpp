/*
 * Drives an ExchangeQueue through the functions queuedExchange makes from it, with lambdas in
 * place of a network. A counter raised on entry and lowered on exit shows whether two calls were
 * inside together, and pending() shows how many calls the queue holds. The first test builds up a
 * queue behind a blocked call and checks the order; the second checks that a throw gives up the
 * turn and that copies of one wrapped function share the queue.
 */
#include "transport/ExchangeQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <stdexcept>
#include <thread>

namespace vx {
namespace {

using namespace std::chrono_literals;

// Calls from many threads run one at a time, in the order they were asked
// for: each thread asks only once the one before it waits in the queue.
TEST(ExchangeQueue, OneAtATimeInArrivalOrder)
{
    auto queue = std::make_shared<ExchangeQueue>();
    std::mutex mutex;
    std::condition_variable released;
    bool open = false;
    std::vector<std::string> order;
    std::atomic<int> inFlight{0};
    std::atomic<bool> overlapped{false};
    const RConExchange exchange = queuedExchange(
        [&](const std::string &, std::int64_t, const std::string &, const std::string &command, ResendClass) {
            if (++inFlight > 1)
                overlapped = true;
            // The first call stays inside until the main thread opens the gate, so the other
            // eleven have to line up behind it.
            if (command == "0") {
                std::unique_lock lock(mutex);
                released.wait(lock, [&] { return open; });
            }
            std::this_thread::sleep_for(1ms);
            {
                std::lock_guard lock(mutex);
                order.push_back(command);
            }
            --inFlight;
            return RConReply{RConResultSuccess, "reply to " + command};
        },
        queue);

    constexpr int kThreads = 12;
    std::vector<std::thread> threads;
    // Sized up front, so each thread writes its own element and nothing is moved meanwhile.
    std::vector<RConReply> replies(kThreads);
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back(
            [&, i] { replies[i] = exchange("127.0.0.1", 28960, "pw", std::to_string(i), ResendClass::Change); });
        // pending() counts the running call too: with i = 0 the wait is for 1. Without this wait
        // the threads could queue in another order than they were started.
        while (queue->pending() < static_cast<std::uint64_t>(i + 1))
            std::this_thread::yield();
    }
    {
        std::lock_guard lock(mutex);
        open = true;
    }
    released.notify_all();
    for (auto &thread : threads)
        thread.join();

    std::vector<std::string> expected;
    for (int i = 0; i < kThreads; ++i) {
        expected.push_back(std::to_string(i));
        EXPECT_EQ(replies[i].text, "reply to " + std::to_string(i));
    }
    EXPECT_EQ(order, expected);
    EXPECT_FALSE(overlapped);
    EXPECT_EQ(queue->pending(), 0u);
}

TEST(ExchangeQueue, CopiesShareTheQueueAndAThrowingExchangeFreesIt)
{
    auto queue = std::make_shared<ExchangeQueue>();
    const RConExchange throwing = queuedExchange(
        [](const std::string &, std::int64_t, const std::string &, const std::string &, ResendClass) -> RConReply {
            throw std::runtime_error("broken");
        },
        queue);
    // The exception reaches the caller, and the queue must be empty after it, or the next call
    // would wait without end.
    EXPECT_THROW(throwing("127.0.0.1", 1, "", "x", ResendClass::Change), std::runtime_error);
    EXPECT_EQ(queue->pending(), 0u);

    std::atomic<int> inFlight{0};
    std::atomic<bool> overlapped{false};
    const RConExchange first = queuedExchange(
        [&](const std::string &, std::int64_t, const std::string &, const std::string &, ResendClass) {
            if (++inFlight > 1)
                overlapped = true;
            std::this_thread::sleep_for(2ms);
            --inFlight;
            return RConReply{RConResultSuccess, {}};
        },
        queue);
    const RConExchange copy = first;
    std::thread other([&] {
        for (int i = 0; i < 20; ++i)
            copy("127.0.0.1", 1, "", "b", ResendClass::Change);
    });
    for (int i = 0; i < 20; ++i)
        first("127.0.0.1", 1, "", "a", ResendClass::Change);
    other.join();
    EXPECT_FALSE(overlapped);
}

} // namespace
} // namespace vx
