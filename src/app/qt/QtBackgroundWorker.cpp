/*
 * Runs queued jobs one at a time, in order of arrival, on a single thread steered through state
 * under m_lock.
 */
#include "app/qt/QtBackgroundWorker.h"

namespace vx {

QtBackgroundWorker::~QtBackgroundWorker()
{
    {
        std::lock_guard lock(m_lock);
        m_stopping = true;
        m_jobs.clear();
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void QtBackgroundWorker::runInBackground(std::function<void()> job)
{
    {
        std::lock_guard lock(m_lock);
        if (m_stopping)
            return;
        m_jobs.push_back(std::move(job));
        // Started under the lock, so two callers cannot both start a thread; run() waits until the
        // lock is released.
        if (!m_thread.joinable())
            m_thread = std::thread([this] { run(); });
    }
    m_wake.notify_one();
}

bool QtBackgroundWorker::isWorkerThread() const { return std::this_thread::get_id() == m_thread.get_id(); }

void QtBackgroundWorker::run()
{
    std::unique_lock lock(m_lock);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
        if (m_stopping)
            return;
        auto job = std::move(m_jobs.front());
        m_jobs.pop_front();
        // Released while the job runs, so that the job itself can queue more work without
        // deadlock.
        lock.unlock();
        job();
        lock.lock();
    }
}

} // namespace vx
