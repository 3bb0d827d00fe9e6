#pragma once

#include "platform/BackgroundWorker.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace vx {

// One worker thread, started with the first job. Going away lets the running
// job finish and drops the jobs that have not started; stop the scheduler
// first so that a job waiting for the main thread returns.
class QtBackgroundWorker final : public BackgroundWorker {
public:
    QtBackgroundWorker() = default;
    ~QtBackgroundWorker() override;
    QtBackgroundWorker(const QtBackgroundWorker &) = delete;
    QtBackgroundWorker &operator=(const QtBackgroundWorker &) = delete;

    void runInBackground(std::function<void()> job) override;
    bool isWorkerThread() const override;

private:
    void run();

    std::mutex m_lock;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_jobs;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace vx
