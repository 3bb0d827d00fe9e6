/*
 * Runs tasks when their time or a map change comes and keeps the state of each. setTasks plans the
 * next runs and arms one timer for the earliest event; tick says the warnings and starts the runs
 * that are due, then arms again. start builds the work with workFor, hands it to `access`, and the
 * outcome returns through finished. m_tasks, m_states and m_pending share one index, but a run
 * under way is known by its task's name, since the list can be replaced before it ends.
 */
#include "triggers/TaskRunner.h"

#include "base/TextUtils.h"
#include "config/ConfigFileReader.h"
#include "config/ConfigLoadView.h"
#include "config/ConfigLoader.h"
#include "connection/CommandOutcome.h"
#include "connection/GameServer.h"
#include "maps/RotationSet.h"
#include "overview/fleet/UnseenAlerts.h"
#include "platform/BackgroundWorker.h"
#include "records/AsyncRecords.h"
#include "records/ReplyText.h"
#include "rotations/MessageRotationPlayer.h"
#include "transport/MapCommand.h"

#include <algorithm>
#include <utility>

namespace vx {

namespace {

// A server often answers a command with nothing, so an empty reply gets a word of its own to show
// and record.
TaskOutcome replyOutcome(const RConReply &reply)
{
    std::string text = trimmedReply(reply.text);
    if (text.empty())
        text = reply.ok() ? "Done" : "Failed";
    return {reply.ok(), text};
}

TaskOutcome loadConfig(GameServer &server, Scheduler &scheduler, const std::string &path)
{
    const ConfigFileText file = ConfigFileReader::read(path);
    if (!file)
        return {false, "The file '" + path + "' could not be read (" + file.error + ")."};
    UnseenAlerts alerts;
    NoConfigLoadWindow view; // a task's load has no window
    ConfigLoadResult result;
    {
        // Already off the main thread: the load runs right here.
        ConfigLoader loader(server, scheduler, alerts, view, [](std::function<void()> job) { job(); });
        // The hook has to be set before startLoad, because the load ends inside that call and
        // `result` is read right after it.
        loader.setCompletionHook([&result](const ConfigLoadResult &done) { result = done; });
        loader.startLoad(file.text);
    }
    // A single refused or failed line is enough to make the run count as not ok.
    return {!result.cancelled && result.refused == 0 && result.failed == 0,
            configLoadSummary(result, ConfigSummaryWording::Line)};
}

} // namespace

// `worker` and `scheduler` are held by reference and must outlive the returned function and the
// jobs it has queued. `connection` and the work run on the worker.
TaskServerAccess workerServerAccess(BackgroundWorker &worker, Scheduler &scheduler,
                                    std::function<GameServer *(std::string &error)> connection)
{
    return [&worker, &scheduler, connection = std::move(connection)](TaskWork work,
                                                                      std::function<void(TaskOutcome)> done) {
        worker.runInBackground([&scheduler, connection, work = std::move(work), done = std::move(done)] {
            std::string error;
            GameServer *server = connection(error);
            // Without a server the work is not called, and the text from `connection` becomes the
            // result.
            TaskOutcome outcome = server ? work(*server) : TaskOutcome{false, error};
            // Posted with no delay so that `done` runs from the scheduler and not on the worker
            // thread, where it would touch the runner's state.
            scheduler.postDelayed(std::chrono::milliseconds(0), [done, outcome] { done(outcome); });
        });
    };
}

// Both command actions share the final "command". With no default label, a compiler can point out
// an action that is added later and not handled.
const char *TaskRunner::recordedWhat(TaskAction action)
{
    switch (action) {
    case TaskAction::Message:
        return "say";
    case TaskAction::MapRotation:
        return "maprotation";
    case TaskAction::ConfigFile:
        return "config";
    case TaskAction::Command:
    case TaskAction::MapCommand:
        break;
    }
    return "command";
}

// Called as a run starts, while the work it returns may run later on another thread. The work
// therefore holds copies and no reference to the task or the runner, which may be gone by then.
TaskWork TaskRunner::workFor(const Task &task, const TaskRunParts &parts)
{
    const std::string argument = task.argument;
    switch (task.action) {
    case TaskAction::Command:
        return [argument](GameServer &server) { return replyOutcome(server.sendCommand(argument)); };
    case TaskAction::Message: {
        const std::string command = MessageRotationPlayer::sayCommand(argument);
        return [command](GameServer &server) { return replyOutcome(server.sendCommand(command)); };
    }
    case TaskAction::MapCommand:
        // The connection sends it once, with the long wait of a map load.
        return [argument](GameServer &server) {
            // Checked before sending, so a mistyped map command does not reach the server as some
            // other command.
            if (!holdsMapCommand(argument))
                return TaskOutcome{false, "\"" + argument + "\" loads no map. Nothing was sent."};
            return replyOutcome(server.sendCommand(argument));
        };
    case TaskAction::MapRotation: {
        // The rotation is read here, on the main thread, as the run starts.
        std::string error = "No map rotation is named \"" + argument + "\". Nothing was sent.";
        // `error` is captured only after the lookup, so a text the lookup puts there is the one
        // reported. With no lookup set, the text above stands.
        std::optional<BuiltRotation> built = parts.rotation ? parts.rotation(argument, error) : std::nullopt;
        return [built = std::move(built), error](GameServer &server) {
            if (!built)
                return TaskOutcome{false, error};
            // Asked before sendRotation, so a refused rotation is not sent.
            if (auto refusal = rotationSetRefusal(*built, server.dvarValue("rcon_password").value_or("")))
                return TaskOutcome{false, *refusal};
            const RotationSetOutcome set = sendRotation(server, built->text);
            if (!set.ok())
                return TaskOutcome{false, stringByStrippingColorCodes(returnedAnErrorText(set.failedStep, set.reply))};
            return TaskOutcome{true, "Rotation set"};
        };
    }
    case TaskAction::ConfigFile: {
        // The scheduler's address is copied because capturing `parts` would tie the work to the
        // runner's own member. The scheduler must outlive the work.
        Scheduler *scheduler = &parts.scheduler;
        return [argument, scheduler](GameServer &server) { return loadConfig(server, *scheduler, argument); };
    }
    }
    return [](GameServer &) { return TaskOutcome{false, "Nothing to do."}; };
}

TaskRunner::TaskRunner(TaskRunParts parts) : m_parts(std::move(parts)) {}

// A run under way goes on, but its callback finds m_alive expired and leaves without recording or
// reporting.
TaskRunner::~TaskRunner()
{
    *m_alive = false;
    m_parts.scheduler.cancelPosted(m_timer);
}

void TaskRunner::setTasks(std::vector<Task> tasks)
{
    std::vector<TaskState> states(tasks.size());
    // States move over by name, so a task that is kept, even at another place in the list, keeps
    // its last result and its running mark. A renamed one starts afresh. indexOf searches the old
    // list, so this comes before m_tasks is replaced.
    for (std::size_t i = 0; i < tasks.size(); ++i)
        if (const auto known = indexOf(tasks[i].name))
            states[i] = m_states[*known];
    m_tasks = std::move(tasks);
    m_states = std::move(states);
    m_pending.assign(m_tasks.size(), {});
    // All tasks are planned from this one moment, and later plans count from the same anchor until
    // the next setTasks.
    m_anchor = m_parts.wallClock();
    for (std::size_t i = 0; i < m_tasks.size(); ++i) {
        plan(i, m_anchor);
        m_changed.notify(i);
    }
    arm();
}

// The first map noted only sets the mark, as there is nothing to compare it with. For the maps "",
// "a", "a", "", "b" there is one change, at "b": an empty name is passed over and does not clear
// the last map.
void TaskRunner::noteMap(const std::string &map)
{
    if (map.empty())
        return;
    const bool changed = m_lastMap && *m_lastMap != map;
    m_lastMap = map;
    if (changed)
        mapChanged();
}

void TaskRunner::mapChanged()
{
    for (std::size_t i = 0; i < m_tasks.size(); ++i)
        if (m_tasks[i].enabled && m_tasks[i].when == TaskWhen::MapChange)
            start(i);
}

// The next run after `after`, and its warnings still to come.
void TaskRunner::plan(std::size_t index, WallTime after)
{
    const Task &task = m_tasks[index];
    TaskState &state = m_states[index];
    // A disabled task has no next run and loses its pending warnings too, so tick and arm pass
    // over it.
    state.nextRun = task.enabled ? nextDue(task, m_anchor, after) : std::nullopt;
    m_pending[index].warnings = state.nextRun ? warningsBefore(task, *state.nextRun, after) : std::vector<DueWarning>{};
}

void TaskRunner::tick()
{
    // This timer has just fired, so arm must not try to cancel it.
    m_timer = kNoTimer;
    const WallTime now = m_parts.wallClock();
    for (std::size_t i = 0; i < m_tasks.size(); ++i) {
        TaskState &state = m_states[i];
        auto &warnings = m_pending[i].warnings;
        // Looks only at the front, which relies on the warnings being in order of time. One later
        // than kLateness is dropped unsaid.
        while (!warnings.empty() && warnings.front().at <= now) {
            if (now - warnings.front().at <= kLateness)
                warn(warnings.front());
            warnings.erase(warnings.begin());
        }
        if (state.nextRun && *state.nextRun <= now) {
            // Lateness is worked out first because plan overwrites nextRun. Planning from `now`
            // leaves out runs that were missed meanwhile, so they are not made up one after
            // another.
            const bool inTime = now - *state.nextRun <= kLateness;
            plan(i, now);
            if (inTime)
                start(i);
            else
                m_changed.notify(i);
        }
    }
    arm();
}

void TaskRunner::arm()
{
    // One timer serves all tasks, so the old one goes before a new one is set.
    m_parts.scheduler.cancelPosted(m_timer);
    m_timer = kNoTimer;
    std::optional<WallTime> earliest;
    for (std::size_t i = 0; i < m_tasks.size(); ++i) {
        const auto consider = [&earliest](WallTime at) {
            if (!earliest || at < *earliest)
                earliest = at;
        };
        if (m_states[i].nextRun)
            consider(*m_states[i].nextRun);
        if (!m_pending[i].warnings.empty())
            consider(m_pending[i].warnings.front().at);
    }
    if (!earliest)
        return;
    const WallTime now = m_parts.wallClock();
    auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(*earliest - now);
    // An event already 3 seconds past gives -3000 ms, which becomes 0. A far one is cut to
    // kLongestWait: tick then finds nothing due and arms again, which also lets it notice a wall
    // clock that was changed.
    wait = std::clamp(wait, std::chrono::milliseconds(0), std::chrono::milliseconds(kLongestWait));
    std::weak_ptr<bool> alive = m_alive;
    m_timer = m_parts.scheduler.postDelayed(wait, [this, alive] {
        if (alive.lock())
            tick();
    });
}

void TaskRunner::start(std::size_t index)
{
    TaskState &state = m_states[index];
    // A run that comes due while the last one is still going is counted and dropped, not queued.
    // If a task due every 5 minutes takes 12, the runs at 5 and 10 are skipped and the one at 15
    // starts.
    if (state.running) {
        ++state.skipped;
        m_changed.notify(index);
        return;
    }
    // Set before `access` is called, since an `access` that answers at once would clear the mark
    // first and leave it set for good.
    state.running = true;
    state.lastRun = m_parts.wallClock();
    m_changed.notify(index);
    const Task &task = m_tasks[index];
    std::weak_ptr<bool> alive = m_alive;
    const std::string name = task.name;
    const std::string what = recordedWhat(task.action);
    m_parts.access(workFor(task, m_parts), [this, alive, name, what](TaskOutcome outcome) {
        if (!alive.lock())
            return;
        // Recorded before finished looks for the task, so a run is recorded even if its task was
        // removed meanwhile. Without a clock the time is 0.
        if (m_parts.records) {
            const RecordTime now = m_parts.clock ? m_parts.clock() : 0;
            m_parts.records->write(
                ActionWrite{{0, now, m_parts.login, m_parts.server, what, {}, {}, "task: " + name, 0, outcome.text}});
        }
        finished(name, outcome);
    });
}

// A warning does not touch the task's state and its outcome is dropped, so one that fails does not
// hold up the run it announces.
void TaskRunner::warn(const DueWarning &warning)
{
    const std::string command = MessageRotationPlayer::sayCommand(m_parts.warningText(warning.message, warning.minutes));
    m_parts.access([command](GameServer &server) { return replyOutcome(server.sendCommand(command)); },
                   [](TaskOutcome) {});
}

// Looks the task up again, as its index may have changed since the run started.
void TaskRunner::finished(const std::string &name, const TaskOutcome &outcome)
{
    const auto index = indexOf(name);
    if (!index)
        return; // the task went while it ran
    TaskState &state = m_states[*index];
    state.running = false;
    state.lastOk = outcome.ok;
    state.lastResult = outcome.text;
    m_changed.notify(*index);
}

std::optional<std::size_t> TaskRunner::indexOf(const std::string &name) const
{
    for (std::size_t i = 0; i < m_tasks.size(); ++i)
        if (m_tasks[i].name == name)
            return i;
    return std::nullopt;
}

} // namespace vx
