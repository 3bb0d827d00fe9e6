/*
 * Runs queued jobs on threads started on demand and kept until destruction. One mutex guards the
 * queue, the idle count and the stop flag; each job itself runs with that mutex released.
 */
#include "overview/ReadPool.h"

#include <algorithm>

namespace vx {

ReadPool::ReadPool(std::size_t maxThreads) : m_maxThreads(std::max<std::size_t>(maxThreads, 1)) {}

ReadPool::~ReadPool()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        m_jobs.clear();
    }
    m_wake.notify_all();
    for (auto &thread : m_threads)
        thread.join();
}

void ReadPool::run(std::function<void()> job)
{
    {
        std::lock_guard lock(m_mutex);
        m_jobs.push_back(std::move(job));
        // An idle thread may be woken but not yet running, so it is weighed against all waiting
        // jobs: one idle, two queued starts another.
        if (m_idle < m_jobs.size() && m_threads.size() < m_maxThreads)
            m_threads.emplace_back([this] { work(); });
    }
    m_wake.notify_one();
}

void ReadPool::work()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        ++m_idle;
        m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
        --m_idle;
        if (m_stopping)
            return;
        auto job = std::move(m_jobs.front());
        m_jobs.pop_front();
        lock.unlock();
        job();
        lock.lock();
    }
}

} // namespace vx
