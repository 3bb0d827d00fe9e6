/*
 * Runs one scheduled task with its warnings over a real connection to the simulated server, where
 * replies come back on their own time. The wall clock is derived from the manual scheduler, so a
 * night's minutes pass at once, while the sending is done by a real worker thread. The scheduler
 * has to be settled after the clock is moved, because the outcome returns from that thread. The
 * order is then judged by what the simulator received.
 */
#include "triggers/TaskRunner.h"

#include "fakes/SimConnectionTest.h"
#include "platform/BackgroundWorker.h"
#include "rotations/MessageRotationPlayer.h"
#include "triggers/LocalZone.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace vx {
namespace {

using namespace std::chrono_literals;
using test::LocalZone;

constexpr const char *kPassword = "secret";

// The background worker as the program has one: jobs in order on a thread of its own.
class ThreadWorker final : public BackgroundWorker {
public:
    // The lock is held except while a job runs, so others can queue more work meanwhile, and so
    // can the job itself.
    ThreadWorker()
        : m_thread([this] {
              std::unique_lock lock(m_lock);
              for (;;) {
                  m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
                  // Reached with an empty queue only when stopping. Jobs still queued at that
                  // point are run first, so the destructor waits for all of them.
                  if (m_jobs.empty())
                      return;
                  auto job = std::move(m_jobs.front());
                  m_jobs.pop_front();
                  lock.unlock();
                  job();
                  lock.lock();
              }
          })
    {
    }
    ~ThreadWorker() override
    {
        {
            // Set under the lock, so the thread cannot check the flag, miss the change and then
            // sleep through the wake-up.
            std::lock_guard lock(m_lock);
            m_stopping = true;
        }
        m_wake.notify_one();
        m_thread.join();
    }
    void runInBackground(std::function<void()> job) override
    {
        {
            std::lock_guard lock(m_lock);
            m_jobs.push_back(std::move(job));
        }
        m_wake.notify_one();
    }
    bool isWorkerThread() const override { return std::this_thread::get_id() == m_thread.get_id(); }

private:
    std::mutex m_lock;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_jobs;
    bool m_stopping = false;
    // Must stay last: the thread starts in the constructor and uses the members above at once.
    std::thread m_thread;
};

class TaskRunnerSimTest : public test::SimConnectionTest {};

// A nightly restart against the simulated server over real UDP, on a
// connection attached without a window: the two warnings, then the restart.
TEST_F(TaskRunnerSimTest, ScheduledRestartWithItsTwoWarnings)
{
    LocalZone zone("Europe/Berlin");
    startServer(kPassword);
    ASSERT_TRUE(server.attach("127.0.0.1", sim->port(), kPassword).ok());
    // Attaching sends requests of its own; the transcript is read from here on, so they do not
    // count.
    const std::size_t attachRequests = requests().size();

    // Declared before the runner, so it is destroyed after it.
    ThreadWorker worker;
    // One minute before the first warning, which falls at 04:55 for a task at 05:00.
    const WallTime start = LocalZone::at(2026, 6, 1, 4, 54);
    TaskRunner runner(TaskRunParts{scheduler, [&] { return start + scheduler.now(); },
                                   workerServerAccess(worker, scheduler, [this](std::string &) { return &server; }),
                                   "127.0.0.1:" + std::to_string(sim->port()), nullptr, "ann", {}, withMinutes, {}});
    Task task;
    task.name = "Nightly restart";
    task.hour = 5;
    task.action = TaskAction::MapCommand;
    task.argument = "map_restart";
    task.warnings = {{5, "Restart in {minutes} min"}, {1, "Restart in {minutes} min"}};
    runner.setTasks({task});

    // The worker sends in the order the runner asked, whatever the replies' pace.
    for (int minute = 0; minute < 7; ++minute)
        scheduler.advance(1min);
    // The clock has moved on, but the worker may still be waiting for replies; the result of the
    // run is the sign that the restart was answered.
    ASSERT_TRUE(scheduler.settle([&] { return !runner.states()[0].lastResult.empty(); }));
    const auto sent = transcriptAfter(attachRequests);
    const auto position = [&](const std::string &command) {
        for (std::size_t i = 0; i < sent.size(); ++i)
            if (sent[i].find(command) != std::string::npos)
                return i;
        // A command that was not found is placed past the end. The checks below therefore prove
        // all three were sent: each is earlier than the next, and the last lies within the
        // transcript.
        return sent.size();
    };
    const std::size_t five = position(MessageRotationPlayer::sayCommand("Restart in 5 min"));
    const std::size_t one = position(MessageRotationPlayer::sayCommand("Restart in 1 min"));
    const std::size_t restart = position("map_restart");
    EXPECT_LT(five, one);
    EXPECT_LT(one, restart);
    EXPECT_LT(restart, sent.size()) << ::testing::PrintToString(sent);
    EXPECT_TRUE(runner.states()[0].lastOk) << runner.states()[0].lastResult;
    expectNothingDropped();
}

} // namespace
} // namespace vx
