/*
 * Carries one job to several servers at once, with a connection and a thread for each, and reports
 * its progress to the main thread. The threads write into a shared block under its lock and post a
 * note to the scheduler; the main thread then copies the newest report, tells the observers and
 * writes the record of a finished server. Cancelling sets a flag and calls the stopper each job
 * may have left. A run is started once, and its destructor cancels it and waits for its threads.
 */
#include "overview/fleet/FleetRun.h"

#include "connection/CoDServer.h"
#include "overview/fleet/UnseenAlerts.h"
#include "platform/Scheduler.h"
#include "records/AsyncRecords.h"
#include "records/ReplyText.h"
#include "records/ServerIdentity.h"

#include <map>

namespace vx {

const char *fleetStageText(FleetServerReport::Stage stage)
{
    switch (stage) {
    case FleetServerReport::Stage::Waiting:
        return "Waiting";
    case FleetServerReport::Stage::Running:
        return "Sending";
    case FleetServerReport::Stage::Done:
        return "Done";
    case FleetServerReport::Stage::Failed:
        return "Failed";
    case FleetServerReport::Stage::Cancelled:
        break;
    }
    return "Cancelled";
}

// What the threads write and the main thread takes in.
struct FleetRun::Shared {
    // Guards everything below except `cancelled`, which is atomic so that it can be tested without
    // the lock.
    std::mutex lock;
    std::vector<FleetServerReport> latest;
    std::vector<bool> toRecord; // the action went out to the server
    std::vector<std::string> recordedResult;
    // Entries stay for the whole run, even when the label that came first fails.
    std::map<std::string, std::string> claimed; // server → the label that reaches it
    std::vector<std::function<void()>> stoppers;
    std::atomic<bool> cancelled{false};
};

// One server's view of the run, handed to the job. It lives on the stack of runServer, so a job
// must not keep it.
class FleetRun::Work final : public FleetServerWork {
public:
    Work(FleetRun &run, std::size_t index) : m_run(run), m_index(index) {}

    GameServer &server() override { return *m_run.m_connections[m_index]; }
    const FleetTarget &target() const override { return m_run.m_targets[m_index]; }
    bool cancelled() const override { return m_run.m_shared->cancelled; }
    void whenCancelled(std::function<void()> stop) override
    {
        {
            std::lock_guard lock(m_run.m_shared->lock);
            m_run.m_shared->stoppers[m_index] = stop;
        }
        // cancel() sets the flag before it takes the lock. A stopper stored too late for its loop
        // therefore sees the flag here, and one stored in time is called there. Both can happen,
        // so a stopper must bear being called twice.
        if (stop && cancelled())
            stop();
    }
    void progress(const std::string &text, double value, double max) override
    {
        m_run.publish(m_index, [&](FleetServerReport &report) {
            report.stage = FleetServerReport::Stage::Running;
            report.text = text;
            report.progress = value;
            report.progressMax = max;
        });
    }

private:
    FleetRun &m_run;
    std::size_t m_index;
};

FleetRun::FleetRun(FleetParts &parts, std::vector<FleetTarget> targets, Record record, Job job)
    : m_parts(parts), m_targets(std::move(targets)), m_record(std::move(record)), m_job(std::move(job)),
      m_alerts(std::make_unique<UnseenAlerts>()), m_shared(std::make_shared<Shared>())
{
    for (const auto &target : m_targets) {
        FleetServerReport report;
        report.label = target.label;
        m_reports.push_back(report);
    }
    m_shared->latest = m_reports;
    // All lists get their full size here and never grow, so each thread can use its index
    // throughout. Even so the flags need the lock: vector<bool> packs neighbours into the same
    // byte.
    m_shared->toRecord.assign(m_targets.size(), false);
    m_shared->recordedResult.assign(m_targets.size(), {});
    m_shared->stoppers.resize(m_targets.size());
    m_recorded.assign(m_targets.size(), false);
}

// Blocks until every thread has ended, as the threads use the run's members up to their last line.
FleetRun::~FleetRun()
{
    cancel();
    for (auto &thread : m_threads)
        if (thread.joinable())
            thread.join();
}

void FleetRun::start()
{
    // A second start does nothing. A run without targets has no thread to report its end, so the
    // end is told here, once.
    if (!m_threads.empty() || m_targets.empty()) {
        if (m_targets.empty() && !m_endTold) {
            m_endTold = true;
            m_ended.notify();
        }
        return;
    }
    // All connections are made before the first thread starts, because growing the vector would
    // move its elements under a thread that reads them.
    for (std::size_t i = 0; i < m_targets.size(); ++i) {
        auto connection = std::make_unique<CoDServer>(*m_alerts, m_parts.scheduler, m_parts.exchange);
        if (m_parts.preferences)
            connection->usePreferences(*m_parts.preferences);
        m_connections.push_back(std::move(connection));
    }
    for (std::size_t i = 0; i < m_targets.size(); ++i)
        m_threads.emplace_back([this, i] { runServer(i); });
}

void FleetRun::cancel()
{
    m_shared->cancelled = true;
    // The stoppers run with the lock held, so once whenCancelled({}) has returned, none of them is
    // still running from here. In turn a stopper must not report progress or set another, which
    // would wait for this same lock.
    std::lock_guard lock(m_shared->lock);
    for (const auto &stop : m_shared->stoppers)
        if (stop)
            stop();
}

bool FleetRun::finished() const
{
    for (const auto &report : m_reports)
        if (!report.finished())
            return false;
    return true;
}

// Changes the report on the calling thread and posts its pickup. Quick changes may merge: the
// pickup copies the newest state, so an earlier one can go unseen, but the last one never does.
void FleetRun::publish(std::size_t index, const std::function<void(FleetServerReport &)> &change)
{
    {
        std::lock_guard lock(m_shared->lock);
        change(m_shared->latest[index]);
    }
    // Posted work can outlast the run, even though the threads cannot, so it checks the token
    // before touching `this`.
    m_parts.scheduler.postDelayed(std::chrono::milliseconds(0), [this, index, alive = std::weak_ptr<int>(m_alive)] {
        if (alive.lock())
            take(index);
    });
}

// The whole course of one server, on its own thread. Each way out publishes a final stage, without
// which finished() would stay false and the end would never be told.
void FleetRun::runServer(std::size_t index)
{
    using Stage = FleetServerReport::Stage;
    const FleetTarget &target = m_targets[index];
    const auto end = [&](Stage stage, const std::string &text) {
        publish(index, [&](FleetServerReport &report) {
            report.stage = stage;
            report.text = text;
        });
    };
    if (!target.unusable.empty())
        return end(Stage::Failed, target.unusable);
    if (m_shared->cancelled)
        return end(Stage::Cancelled, "Cancelled before anything was sent.");

    // The records know the server by its address, and two labels of one
    // server send to it once.
    const std::string server = serverIdentity(target.host + ":" + std::to_string(target.port));
    std::string claimedBy;
    {
        std::lock_guard lock(m_shared->lock);
        m_shared->latest[index].server = server;
        // emplace leaves an existing entry alone and returns it. If "EU #1" and "EU #2" share an
        // address and "EU #1" comes first, both get "EU #1" back, and only "EU #2" stops below.
        claimedBy = m_shared->claimed.emplace(server, target.label).first->second;
    }
    if (claimedBy != target.label)
        return end(Stage::Cancelled, "The same server as \"" + claimedBy + "\": sent there once.");

    const RConReply attached = m_connections[index]->attach(target.host, target.port, target.password);
    if (!attached.ok())
        return end(Stage::Failed, trimmedReply(attached.text));
    // Asked again because attaching can take a while and no stopper is set during it.
    if (m_shared->cancelled)
        return end(Stage::Cancelled, "Cancelled before anything was sent.");

    Work work(*this, index);
    work.progress("Connected", 0, 0);
    const FleetOutcome outcome = m_job(work);
    // Withdraws a stopper the job may have left, which could refer to things that ended with the
    // job.
    work.whenCancelled({});
    {
        // Stored before the final stage is published, since the main thread reads both once, as
        // soon as it sees the server finished.
        std::lock_guard lock(m_shared->lock);
        m_shared->toRecord[index] = outcome.sent;
        m_shared->recordedResult[index] =
            !outcome.recorded.empty() ? outcome.recorded : (outcome.ok ? "" : "failed: ") + outcome.text;
    }
    publish(index, [&](FleetServerReport &report) {
        // Cancelled goes before the result, so a load stopped halfway is not shown as failed.
        report.stage = outcome.cancelled ? Stage::Cancelled : outcome.ok ? Stage::Done : Stage::Failed;
        report.text = outcome.text;
        report.details = outcome.details;
    });
}

// Runs as posted work and is what fills m_reports after construction, so observers can read the
// reports without the lock. The record is requested before they are told.
void FleetRun::take(std::size_t index)
{
    {
        std::lock_guard lock(m_shared->lock);
        m_reports[index] = m_shared->latest[index];
    }
    if (m_reports[index].finished())
        record(index);
    m_changed.notify(index);
    // Several pickups can still be queued when the last server finishes; the flag lets only the
    // first of them tell the end.
    if (!m_endTold && finished()) {
        m_endTold = true;
        m_ended.notify();
    }
}

void FleetRun::record(std::size_t index)
{
    // A finished report can be picked up more than once, but the action is written to the records
    // a single time.
    if (m_recorded[index])
        return;
    m_recorded[index] = true;
    std::string result;
    {
        std::lock_guard lock(m_shared->lock);
        if (!m_shared->toRecord[index])
            return;
        result = m_shared->recordedResult[index];
    }
    if (!m_parts.records)
        return;
    // Without a clock the record gets time 0.
    const RecordTime now = m_parts.clock ? m_parts.clock() : 0;
    m_parts.records->write(ActionWrite{{0, now, m_parts.login, m_reports[index].server, m_record.what, {}, {},
                                        m_record.detail, 0, result}});
}

} // namespace vx
