#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace vx {

// The overview's readers: a thread per read in flight, up to `maxThreads`,
// so twenty servers are read side by side and one that does not answer
// holds only its own thread. Threads stay for the next round. The
// destructor lets the reads in flight end (an exchange gives up within
// seconds) and drops the jobs not started.
class ReadPool final {
public:
    explicit ReadPool(std::size_t maxThreads = 64);
    ~ReadPool();
    ReadPool(const ReadPool &) = delete;
    ReadPool &operator=(const ReadPool &) = delete;

    void run(std::function<void()> job);

private:
    void work();

    std::size_t m_maxThreads;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_jobs;
    std::vector<std::thread> m_threads;
    std::size_t m_idle = 0;
    bool m_stopping = false;
};

} // namespace vx
