/*
 * Replaces the progress window and the background thread of a load. RecordingLoadView writes each
 * call down as one line of text, and ThreadRunner gives ConfigLoader a function that starts its
 * job on a real thread. A test starts the load, calls join() and then reads what was recorded.
 */
#pragma once

#include "config/ConfigLoadView.h"
#include "config/ConfigLoader.h"

#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vx::test {

// The progress window as a list of what it was told, in order.
class RecordingLoadView final : public ConfigLoadView {
public:
    void showProgressWindow(const std::string &title, double progressMax, double currentProgress) override
    {
        record("show " + title + " " + number(progressMax) + " " + number(currentProgress));
        open = true;
    }
    void setProgressMax(double progressMax) override { record("max " + number(progressMax)); }
    void setCurrentProgress(double currentProgress) override
    {
        record("progress " + number(currentProgress));
        // Called once the event is recorded and the lock released, on the thread that reports the
        // progress, so a test can cancel a load from inside it.
        if (onProgress)
            onProgress(currentProgress);
    }
    // Without a line feed find() gives npos, and substr() then takes the whole text.
    void setStatusText(const std::string &text) override { record("status " + text.substr(0, text.find('\n'))); }
    void closeProgressWindow() override
    {
        record("close");
        open = false;
    }

    std::vector<std::string> eventsStartingWith(const std::string &prefix) const
    {
        std::lock_guard lock(m_lock);
        std::vector<std::string> found;
        for (const auto &e : events)
            if (e.rfind(prefix, 0) == 0)
                found.push_back(e);
        return found;
    }

    std::vector<std::string> events;
    bool open = false;
    std::function<void(double)> onProgress;

private:
    // Whole numbers keep the events short: 100.0 is recorded as 100, not 100.000000.
    static std::string number(double value) { return std::to_string(static_cast<long long>(value)); }
    void record(std::string event)
    {
        std::lock_guard lock(m_lock);
        events.push_back(std::move(event));
    }
    mutable std::mutex m_lock;
};

// Runs each job on a thread of its own; join() waits for the last one.
class ThreadRunner final {
public:
    ~ThreadRunner() { join(); }
    // The function holds a pointer to this object and must not outlive it.
    ConfigLoader::BackgroundRunner runner()
    {
        return [this](std::function<void()> job) {
            // Assigning to a std::thread that is still joinable ends the program, so the previous
            // job is waited for first.
            join();
            m_thread = std::thread(std::move(job));
        };
    }
    void join()
    {
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    std::thread m_thread;
};

} // namespace vx::test
