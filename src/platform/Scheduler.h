#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

namespace vx {

using TimerId = std::uint64_t;
inline constexpr TimerId kNoTimer = 0;

// Timers and queued work on the main loop. While one of our modal alerts or
// waits is open no callback runs: they are held back until it closes.
class Scheduler {
public:
    virtual ~Scheduler() = default;

    // A timer on the main loop; a one-shot timer stops itself after firing.
    virtual TimerId startTimer(std::chrono::milliseconds interval, bool repeating, std::function<void()> callback) = 0;
    // Stopping an unknown or already stopped timer does nothing.
    virtual void stopTimer(TimerId id) = 0;
    virtual bool isTimerActive(TimerId id) const = 0;

    // Runs `work` on the main loop after `delay` (zero: as soon as it is
    // idle). Any thread may post; the id cancels it until it has run.
    virtual TimerId postDelayed(std::chrono::milliseconds delay, std::function<void()> work) = 0;
    // Main thread only. Cancelling posted work that has run (or an unknown id)
    // does nothing; cancelled work never runs.
    virtual void cancelPosted(TimerId id) = 0;

    // From a worker: runs `work` on the main thread and waits for it. Called
    // on the main thread, runs `work` at once. Returns false without running
    // it once the program is shutting down, so no worker waits for a main
    // loop that has ended.
    virtual bool runOnMainAndWait(const std::function<void()> &work) = 0;
    virtual bool isMainThread() const = 0;

    // The clock the timers run on, for work that keeps to a beat of its own
    // instead of waiting a whole interval after it finished.
    virtual std::chrono::steady_clock::time_point clockTime() const { return std::chrono::steady_clock::now(); }
};

} // namespace vx
