#pragma once

#include "base/Observers.h"
#include "maps/MapRotationText.h"
#include "platform/Scheduler.h"
#include "records/RecordTypes.h"
#include "triggers/Task.h"
#include "triggers/TaskSchedule.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vx {

class AsyncRecords;
class BackgroundWorker;
class GameServer;

// How one run (or one warning) ended on the server.
struct TaskOutcome {
    bool ok = false;
    std::string text; // the reply, trimmed, or why nothing was sent
};

// What runs off the main thread with the server's connection.
using TaskWork = std::function<TaskOutcome(GameServer &)>;
// How a run reaches its server: `work` off the main thread, `done` later on
// the main thread with what it returned.
using TaskServerAccess = std::function<void(TaskWork work, std::function<void(TaskOutcome)> done)>;

// The access the program uses: each job on `worker`, over the connection
// `connection` hands out there (a CoDServer attached the first time, say; none,
// with `error` set, when it cannot be had), the outcome posted back through
// `scheduler`. Every command then goes through that connection, and so
// through its server's one queue and the resend and map-command rules.
TaskServerAccess workerServerAccess(BackgroundWorker &worker, Scheduler &scheduler,
                                    std::function<GameServer *(std::string &error)> connection);

// What a runner is built from, handed down by the composition root.
struct TaskRunParts {
    Scheduler &scheduler;
    // The local wall clock the times of day are read on.
    std::function<WallTime()> wallClock = [] { return std::chrono::system_clock::now(); };
    TaskServerAccess access;
    // The server as the records know it ("192.0.2.1:28960").
    std::string server;
    // Where the runs are recorded; none: the console runs without records.
    AsyncRecords *records = nullptr;
    std::string login;
    RecordClock clock;
    // The text a warning sends for its message and minutes.
    std::function<std::string(const std::string &message, int minutes)> warningText = withMinutes;
    // The named map rotation's text for Set, or none with `error` set. Called
    // on the main thread as the run starts.
    std::function<std::optional<BuiltRotation>(const std::string &name, std::string &error)> rotation;
};

// What the tab shows of one task.
struct TaskState {
    std::optional<WallTime> nextRun;
    std::optional<WallTime> lastRun;
    std::string lastResult;
    bool lastOk = false;
    bool running = false;
    // Times it came due while the run before it was still going.
    int skipped = 0;
};

// Runs one server's tasks on time. Only times after setTasks() count: a
// task due while the console was closed is not run later. A run still going
// when its task is due again is skipped, and the skip noted in its state.
class TaskRunner final {
public:
    // A run due this long ago (the main thread was held, the machine slept)
    // is still made; one due longer ago is let go.
    static constexpr auto kLateness = std::chrono::minutes(2);
    // The schedule looks at the wall clock at least this often, so a clock
    // that was set or slept is followed.
    static constexpr auto kLongestWait = std::chrono::seconds(60);

    explicit TaskRunner(TaskRunParts parts);
    ~TaskRunner();
    TaskRunner(const TaskRunner &) = delete;
    TaskRunner &operator=(const TaskRunner &) = delete;

    // Starts the schedule of `tasks` from now; what is known of a task of
    // the same name (its last run, a run under way) is kept.
    void setTasks(std::vector<Task> tasks);
    // The server loaded another map: every task that runs at map changes runs.
    void mapChanged();
    // The map a read of the server found ("mp_nuked"): a map other than the
    // last one read is a map change. The first read only tells where it stands.
    void noteMap(const std::string &map);

    const std::vector<Task> &tasks() const { return m_tasks; }
    const std::vector<TaskState> &states() const { return m_states; }
    // The index of the task whose state changed.
    Observers<std::size_t> &changed() { return m_changed; }

    // What a run of `task` does on the server.
    static TaskWork workFor(const Task &task, const TaskRunParts &parts);
    // The records' word for what a task does: "command", "say", "maprotation", "config".
    static const char *recordedWhat(TaskAction action);

private:
    struct Pending {
        std::vector<DueWarning> warnings; // earliest first
    };

    void tick();
    void arm();
    void plan(std::size_t index, WallTime after);
    void start(std::size_t index);
    void warn(const DueWarning &warning);
    void finished(const std::string &name, const TaskOutcome &outcome);
    std::optional<std::size_t> indexOf(const std::string &name) const;

    TaskRunParts m_parts;
    std::vector<Task> m_tasks;
    std::vector<TaskState> m_states;
    std::vector<Pending> m_pending;
    WallTime m_anchor{};
    std::optional<std::string> m_lastMap;
    TimerId m_timer = kNoTimer;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    Observers<std::size_t> m_changed;
};

} // namespace vx
