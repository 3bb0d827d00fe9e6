#pragma once

#include "base/Observers.h"
#include "overview/fleet/FleetTarget.h"
#include "records/RecordTypes.h"
#include "transport/RCon.h"

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vx {

class Alerts;
class AsyncRecords;
class CoDServer;
class GameServer;
class Preferences;
class Scheduler;

// What a run is built from, handed down by the composition root.
struct FleetParts {
    Scheduler &scheduler;
    // The program's exchange: every call waits its turn in its server's one queue.
    RConExchange exchange;
    // Whether commands are packed; none: they are.
    Preferences *preferences = nullptr;
    // Where the actions are recorded; none: the console runs without records.
    AsyncRecords *records = nullptr;
    std::string login;
    RecordClock clock;
};

// Where one server of a run stands, as a sheet shows it.
struct FleetServerReport {
    enum class Stage {
        Waiting,   // its thread has not reached the server yet
        Running,   // connected, the work under way
        Done,      // carried out
        Failed,    // not reached, refused, or the work failed
        Cancelled, // stopped before anything went to it
    };
    std::string label;
    std::string server; // "address:port" as the records know it, once resolved
    Stage stage = Stage::Waiting;
    std::string text;    // the reply, the failure, the progress line or the summary
    std::string details; // more to unfold (a load's problems, line by line)
    double progress = 0;
    double progressMax = 0; // 0: no progress to show

    bool finished() const { return stage == Stage::Done || stage == Stage::Failed || stage == Stage::Cancelled; }
    bool operator==(const FleetServerReport &) const = default;
};

// "Waiting", "Sending", "Done", "Failed", "Cancelled".
const char *fleetStageText(FleetServerReport::Stage stage);

// What a job is given on its server's thread: the connection, attached, and
// a way to tell how far it is.
class FleetServerWork {
public:
    virtual ~FleetServerWork() = default;
    virtual GameServer &server() = 0;
    virtual const FleetTarget &target() const = 0;
    virtual bool cancelled() const = 0;
    // Runs (on the main thread) when the run is cancelled while the job is
    // under way; registered by the job, which must drop it before it returns.
    virtual void whenCancelled(std::function<void()> stop) = 0;
    // A progress line; `max` 0 shows none.
    virtual void progress(const std::string &text, double value, double max) = 0;
};

// How a job ended on one server.
struct FleetOutcome {
    bool ok = false;
    std::string text;    // the reply or the failure, as the sheet shows it
    std::string details; // more to unfold
    std::string recorded; // the records' result; empty: `text` (with "failed: " when not ok)
    bool sent = true;       // something of it went out: the action is recorded
    bool cancelled = false; // stopped by Cancel
};

// One command to several servers at once: each server on a thread of its
// own, reached through a connection without a window (CoDServer::attach) over
// the program's exchange, so through its own queue; one server that does not
// answer holds no other. Each server runs the job once; two labels that
// reach one server send to it once. What each server reports reaches the
// main thread through the scheduler as it comes; the main thread never waits.
// Each action that ran is recorded with the server it ran on.
class FleetRun final {
public:
    using Job = std::function<FleetOutcome(FleetServerWork &work)>;
    // What the records say of the action: its kind ("say", "command",
    // "config", "maprotation") and what it sent.
    struct Record {
        std::string what;
        std::string detail;
    };

    FleetRun(FleetParts &parts, std::vector<FleetTarget> targets, Record record, Job job);
    // Lets the running exchanges end (stop the scheduler first, so that none
    // waits for the main thread); never called with servers under way while
    // the main loop runs.
    ~FleetRun();
    FleetRun(const FleetRun &) = delete;
    FleetRun &operator=(const FleetRun &) = delete;

    // Starts every server's thread (main thread, once).
    void start();
    // Servers not yet under way are not sent to; jobs under way stop as
    // their own cancel says (a load after the request being sent). Main thread.
    void cancel();

    // Main thread: as last told.
    const std::vector<FleetServerReport> &reports() const { return m_reports; }
    bool finished() const;
    // A server's report changed (its index), then once when every one has finished.
    Observers<std::size_t> &changed() { return m_changed; }
    Observers<> &ended() { return m_ended; }

private:
    struct Shared;
    class Work;
    void runServer(std::size_t index);
    // Any thread: changes a server's report and tells the main thread.
    void publish(std::size_t index, const std::function<void(FleetServerReport &)> &change);
    // Main thread: takes in what the threads wrote.
    void take(std::size_t index);
    void record(std::size_t index);

    FleetParts &m_parts;
    std::vector<FleetTarget> m_targets;
    Record m_record;
    Job m_job;
    // Told nothing: no alert of a server's connection or load opens over the window.
    std::unique_ptr<Alerts> m_alerts;
    std::vector<std::unique_ptr<CoDServer>> m_connections;
    std::shared_ptr<Shared> m_shared;
    std::vector<FleetServerReport> m_reports;
    std::vector<bool> m_recorded;
    bool m_endTold = false;
    std::vector<std::thread> m_threads;
    Observers<std::size_t> m_changed;
    Observers<> m_ended;
    // Posted work finds out through it whether the run is still there.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

} // namespace vx
