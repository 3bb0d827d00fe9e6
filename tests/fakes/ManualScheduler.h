#pragma once

#include "platform/Scheduler.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

namespace vx::test {

// A scheduler on a manual clock: nothing fires until advance() moves time on.
// runOnMainAndWait runs the work on the calling thread, serialised by a lock.
class ManualScheduler final : public Scheduler {
public:
    using ms = std::chrono::milliseconds;

    TimerId startTimer(ms interval, bool repeating, std::function<void()> callback) override
    {
        const TimerId id = ++m_lastId;
        m_timers[id] = Timer{m_now + interval, interval, repeating, std::move(callback)};
        return id;
    }

    void stopTimer(TimerId id) override { m_timers.erase(id); }
    bool isTimerActive(TimerId id) const override { return m_timers.count(id) != 0; }

    void postDelayed(ms delay, std::function<void()> work) override
    {
        startTimer(delay, false, std::move(work));
    }

    void runOnMainAndWait(const std::function<void()> &work) override
    {
        std::lock_guard lock(m_mainLock);
        work();
    }

    bool isMainThread() const override { return std::this_thread::get_id() == m_mainThread; }

    // Moves the clock on, firing every due callback in time order.
    void advance(ms delta)
    {
        const ms end = m_now + delta;
        for (;;) {
            auto next = m_timers.end();
            for (auto it = m_timers.begin(); it != m_timers.end(); ++it)
                if (it->second.due <= end && (next == m_timers.end() || it->second.due < next->second.due))
                    next = it;
            if (next == m_timers.end())
                break;
            m_now = next->second.due;
            auto callback = next->second.callback;
            if (next->second.repeating)
                next->second.due = m_now + std::max(next->second.interval, ms(1));
            else
                m_timers.erase(next);
            callback();
        }
        m_now = end;
    }

    ms now() const { return m_now; }
    std::size_t pendingCount() const { return m_timers.size(); }
    // When the timer fires next, relative to the start of the clock.
    ms dueTime(TimerId id) const { return m_timers.at(id).due; }

private:
    struct Timer {
        ms due{};
        ms interval{};
        bool repeating = false;
        std::function<void()> callback;
    };

    ms m_now{0};
    TimerId m_lastId = 0;
    std::map<TimerId, Timer> m_timers;
    std::mutex m_mainLock;
    std::thread::id m_mainThread = std::this_thread::get_id();
};

} // namespace vx::test
