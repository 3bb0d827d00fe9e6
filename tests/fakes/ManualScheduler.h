#pragma once

#include "platform/Scheduler.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <thread>

namespace vx::test {

// A scheduler on a manual clock: nothing fires until advance() moves time on.
// By default the test's thread is the main thread and runOnMainAndWait runs
// the work on the calling thread, serialised by a lock. After
// startMainThread() the main thread is a real second thread: handed-over work,
// the timers that advance() fires and whatever a test passes to onMain() run
// there, so work done on the wrong thread shows.
class ManualScheduler final : public Scheduler {
public:
    using ms = std::chrono::milliseconds;

    ~ManualScheduler() override { stopMainThread(); }

    TimerId startTimer(ms interval, bool repeating, std::function<void()> callback) override
    {
        std::lock_guard lock(m_timerLock);
        const TimerId id = ++m_lastId;
        m_timers[id] = Timer{m_now + interval, interval, repeating, std::move(callback)};
        return id;
    }

    void stopTimer(TimerId id) override
    {
        std::lock_guard lock(m_timerLock);
        m_timers.erase(id);
    }
    bool isTimerActive(TimerId id) const override
    {
        std::lock_guard lock(m_timerLock);
        return m_timers.count(id) != 0;
    }

    TimerId postDelayed(ms delay, std::function<void()> work) override { return startTimer(delay, false, std::move(work)); }
    void cancelPosted(TimerId id) override { stopTimer(id); }

    bool runOnMainAndWait(const std::function<void()> &work) override
    {
        if (m_shutDown)
            return false;
        if (!m_thread.joinable()) {
            std::lock_guard lock(m_mainLock);
            work();
            return true;
        }
        if (isMainThread()) {
            work();
            return true;
        }
        std::packaged_task<void()> task([&work] { work(); });
        auto done = task.get_future();
        {
            std::lock_guard lock(m_queueLock);
            m_queue.push_back(std::move(task));
        }
        m_wake.notify_one();
        done.get();
        return true;
    }

    bool isMainThread() const override
    {
        return std::this_thread::get_id() == (m_thread.joinable() ? m_thread.get_id() : m_testThread);
    }

    // From here on the main thread is a real thread of its own.
    void startMainThread()
    {
        m_thread = std::thread([this] { mainLoop(); });
    }
    // Runs `work` on the main thread and waits for it (at once without one).
    void onMain(const std::function<void()> &work)
    {
        if (!m_thread.joinable() || isMainThread())
            work();
        else
            runOnMainAndWait(work);
    }
    // What the Qt scheduler does once the program ends: runOnMainAndWait
    // returns false from here on.
    void shutDown() { m_shutDown = true; }

    std::chrono::steady_clock::time_point clockTime() const override
    {
        std::lock_guard lock(m_timerLock);
        return std::chrono::steady_clock::time_point(std::chrono::duration_cast<std::chrono::steady_clock::duration>(m_now));
    }

    // The main thread is busy (an exchange, say): the clock moves on and
    // nothing fires until the next advance(), which runs what came due
    // meanwhile at once.
    void passTime(ms delta)
    {
        std::lock_guard lock(m_timerLock);
        m_now += delta;
    }

    // Moves the clock on, firing every due callback in time order, on the
    // main thread.
    void advance(ms delta)
    {
        const ms end = m_now + delta;
        for (;;) {
            std::function<void()> callback;
            {
                std::lock_guard lock(m_timerLock);
                auto next = m_timers.end();
                for (auto it = m_timers.begin(); it != m_timers.end(); ++it)
                    if (it->second.due <= end && (next == m_timers.end() || it->second.due < next->second.due))
                        next = it;
                if (next == m_timers.end())
                    break;
                m_now = std::max(m_now, next->second.due); // passTime() may have moved past it
                callback = next->second.callback;
                if (next->second.repeating)
                    next->second.due = m_now + std::max(next->second.interval, ms(1));
                else
                    m_timers.erase(next);
            }
            onMain(callback);
        }
        m_now = std::max(m_now, end);
    }

    // Work posted from other threads (a background exchange's reply) runs
    // only once the clock moves: runs what is due now, again and again, until
    // `done` holds or `realTime` has passed. Returns `done()`.
    bool settle(const std::function<bool()> &done, ms realTime = ms(10000))
    {
        const auto until = std::chrono::steady_clock::now() + realTime;
        while (!done() && std::chrono::steady_clock::now() < until) {
            advance(ms(0));
            std::this_thread::sleep_for(ms(5));
        }
        return done();
    }

    ms now() const { return m_now; }
    std::size_t pendingCount() const
    {
        std::lock_guard lock(m_timerLock);
        return m_timers.size();
    }
    // When the timer fires next, relative to the start of the clock.
    ms dueTime(TimerId id) const
    {
        std::lock_guard lock(m_timerLock);
        return m_timers.at(id).due;
    }

private:
    struct Timer {
        ms due{};
        ms interval{};
        bool repeating = false;
        std::function<void()> callback;
    };

    void mainLoop()
    {
        std::unique_lock lock(m_queueLock);
        for (;;) {
            m_wake.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
            if (m_queue.empty())
                return;
            auto task = std::move(m_queue.front());
            m_queue.pop_front();
            lock.unlock();
            task();
            lock.lock();
        }
    }

    void stopMainThread()
    {
        if (!m_thread.joinable())
            return;
        {
            std::lock_guard lock(m_queueLock);
            m_stopping = true;
        }
        m_wake.notify_one();
        m_thread.join();
    }

    ms m_now{0};
    TimerId m_lastId = 0;
    std::map<TimerId, Timer> m_timers;
    mutable std::mutex m_timerLock;
    std::mutex m_mainLock;
    std::thread::id m_testThread = std::this_thread::get_id();
    std::atomic<bool> m_shutDown{false};

    std::thread m_thread;
    std::mutex m_queueLock;
    std::condition_variable m_wake;
    std::deque<std::packaged_task<void()>> m_queue;
    bool m_stopping = false;
};

} // namespace vx::test
