/*
 * Runs the records database on a thread of its own: calls queue jobs with post(), and answers go
 * back through deliver() and the scheduler. A write reaches the store through applyWrite() or,
 * while the store is away, waits in m_waiting and the journal until reconnect() gets it written,
 * oldest first. The store, the waiting writes and the kept ban lists are used by the jobs without
 * a lock; m_lock covers the queue and the closing flags. publish() copies the thread's status over
 * to m_status for listeners.
 */
#include "records/AsyncRecords.h"

#include "platform/Alerts.h"
#include "platform/AtomicSave.h"
#include "platform/ReadFile.h"
#include "platform/Scheduler.h"
#include "records/ServerIdentity.h"

#include <algorithm>
#include <ctime>
#include <set>

namespace vx {

namespace {

std::string clockText(RecordTime at)
{
    const std::time_t t = std::time_t(at);
    std::tm local{};
    localtime_r(&t, &local);
    char text[16];
    return std::strftime(text, sizeof text, "%H:%M", &local) ? text : "";
}

// The first line of a database's message, which may run on over several.
std::string firstLine(const std::string &text)
{
    // With no line break find() gives npos and the whole text is taken. Trailing stops go because
    // callers put the line inside a sentence: "connection refused.\r" becomes "connection
    // refused".
    std::string line = text.substr(0, text.find('\n'));
    while (!line.empty() && (line.back() == ' ' || line.back() == '\r' || line.back() == '.'))
        line.pop_back();
    return line;
}

// Rewriting the journal after so many changes given up keeps it near its bound.
constexpr std::size_t kRewriteAfterDrops = 1000;

} // namespace

std::string RecordsStatus::text() const
{
    switch (state) {
    case State::Unavailable:
        return "Records unavailable since " + clockText(since) + (reason.empty() ? "" : " (" + reason + ")");
    case State::Available:
        // open() leaves since alone when the first attempt succeeds, so "available again" is said
        // only after an outage.
        return since ? "Records available again since " + clockText(since) : "";
    case State::Opening:
    case State::None:
        break;
    }
    return {};
}

AsyncRecords::AsyncRecords(Scheduler &scheduler, Alerts &alerts, Opener opener, Options options)
    : m_scheduler(scheduler), m_alerts(alerts), m_opener(std::move(opener)), m_options(std::move(options)),
      m_nextRetry(m_options.firstRetry)
{
    // Set before the thread starts, as the jobs read the clock through now().
    if (!m_options.clock)
        m_options.clock = [] {
            return RecordTime(std::chrono::duration_cast<std::chrono::seconds>(
                                  std::chrono::system_clock::now().time_since_epoch())
                                  .count());
        };
    m_thread = std::thread([this] { run(); });
    // Queued first, so the journal is loaded before any new change is handled. It counts as a
    // write because run() skips reads once closing has begun.
    post(Job::Write, [this] { open(); });
}

// Clearing the flag first stops results already handed to the scheduler from reaching a destroyed
// object. The join then waits for the writes still queued; after closingGrace, counted from
// m_stopAt, applyWrite() keeps them for later instead of trying the database.
AsyncRecords::~AsyncRecords()
{
    *m_alive = false;
    {
        std::lock_guard lock(m_lock);
        m_stopping = true;
        m_stopAt = std::chrono::steady_clock::now();
    }
    m_wake.notify_one();
    m_thread.join();
}

void AsyncRecords::post(Job kind, std::function<void()> job)
{
    {
        std::lock_guard lock(m_lock);
        m_jobs.emplace_back(kind, std::move(job));
    }
    m_wake.notify_one();
}

void AsyncRecords::deliver(std::function<void()> work)
{
    // The flag is a plain bool, so this check and the destructor have to run on the same thread.
    std::weak_ptr<bool> alive = m_alive;
    m_scheduler.postDelayed(std::chrono::milliseconds(0), [alive, work = std::move(work)] {
        if (const auto there = alive.lock(); there && *there)
            work();
    });
}

void AsyncRecords::run()
{
    for (;;) {
        std::pair<Job, std::function<void()>> job;
        {
            std::unique_lock lock(m_lock);
            m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
            // Stopping alone doesn't end the loop: the queue is emptied first, so no queued write
            // is lost.
            if (m_jobs.empty()) {
                m_idle.notify_all();
                return; // stopping, and nothing left
            }
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
            // Set under the same lock as the pop, so waitUntilIdle() can't see an empty queue
            // while the job taken from it has yet to run.
            m_busy = true;
            // Nobody waits for a read once the console closes.
            if (m_stopping && job.first == Job::Read)
                job.second = nullptr;
        }
        // Runs without the lock, so a slow database doesn't block post(). A read skipped at
        // closing is empty here, and its callback is not called.
        if (job.second)
            job.second();
        {
            std::lock_guard lock(m_lock);
            m_busy = false;
            if (m_jobs.empty())
                m_idle.notify_all();
        }
    }
}

// Must not be called from a job, whose own m_busy would keep it waiting for good. Results may
// still be on their way through the scheduler when it returns.
void AsyncRecords::waitUntilIdle()
{
    std::unique_lock lock(m_lock);
    m_idle.wait(lock, [this] { return m_jobs.empty() && !m_busy; });
}

RecordTime AsyncRecords::now() const
{
    return m_options.clock();
}

// --- The records thread.

void AsyncRecords::open()
{
    if (!m_options.journal.empty())
        for (RecordsWrite &write : RecordsJournal(m_options.journal).load())
            m_waiting.push_back(std::move(write));
    // The lists kept on disk let bansFromMemory() answer before the database is reached. The read
    // is limited to 64 MiB.
    if (!m_options.banLists.empty())
        if (const ReadFileResult read = readRegularFile(m_options.banLists, std::size_t(64) << 20); read.ok())
            m_lastBans = banListsFromText(read.contents);
    OpenAttempt attempt = m_opener ? m_opener() : OpenAttempt{nullptr, "no records are set up", {}, true};
    // A lasting failure schedules no retry, and applyWrite() then refuses changes instead of
    // keeping them.
    if (attempt.lasting) {
        m_lasting = true;
        m_worker.state = RecordsStatus::State::None;
        m_worker.reason = attempt.reason;
        publish(attempt.alert);
        return;
    }
    if (attempt.store) {
        m_store = std::move(attempt.store);
        // A store that opens but can't be written counts as an outage, so that changes are kept
        // rather than refused one by one.
        if (const RecordsResult writable = m_store->checkWritable(); !writable.ok) {
            m_store.reset();
            attempt.reason = writable.error;
            attempt.alert = "The records were opened but cannot be written (" + firstLine(writable.error) +
                            "). What is done meanwhile is kept and written once they can be.";
        }
    }
    if (!m_store) {
        // The opener's own words stand for the outage's one alert.
        if (!attempt.alert.empty()) {
            // Set before lost(), which adds its own alert only while this is false.
            m_alertedThisOutage = true;
            publish(attempt.alert);
        }
        lost(attempt.reason.empty() ? "the records could not be opened" : attempt.reason);
        return;
    }
    m_worker.state = RecordsStatus::State::Available;
    m_worker.notice = m_store->notice();
    // On false, lost() has already set the state to Unavailable, published it and scheduled a
    // retry.
    if (writeWaiting())
        publish();
}

void AsyncRecords::reconnect()
{
    // Cleared first, or the lost() calls below could not schedule the next attempt.
    m_retryScheduled = false;
    if (m_lasting || m_worker.state != RecordsStatus::State::Unavailable)
        return;
    if (!m_store) {
        // Without an opener open() has set m_lasting, so the check above returns before this call.
        OpenAttempt attempt = m_opener();
        if (!attempt.store) {
            lost(attempt.reason);
            return;
        }
        m_store = std::move(attempt.store);
        m_worker.notice = m_store->notice();
    }
    if (const RecordsResult writable = m_store->checkWritable(); !writable.ok) {
        m_store.reset();
        lost(writable.error);
        return;
    }
    // The outage ends only when everything waiting is dealt with. Until then since, the growing
    // retry delay and the alerted flag stay as they are, so a database that comes and goes raises
    // one alert.
    if (!writeWaiting())
        return;
    m_worker.state = RecordsStatus::State::Available;
    m_worker.since = now();
    m_worker.reason.clear();
    m_nextRetry = m_options.firstRetry;
    m_alertedThisOutage = false;
    publish();
}

// Writes what waits, oldest first; false (and the records away) at the
// first that finds the database gone.
bool AsyncRecords::writeWaiting()
{
    if (m_waiting.empty())
        return true;
    std::size_t written = 0;
    bool whole = true;
    while (!m_waiting.empty()) {
        const RecordsResult result = applyRecordsWrite(*m_store, m_waiting.front());
        // The change stays at the front and is tried first next time.
        if (!result.ok && result.unreachable) {
            m_store.reset();
            lost(result.error);
            whole = false;
            break;
        }
        // Refused outright: trying it again would fail the same way.
        noteWritten(result);
        m_waiting.pop_front();
        ++written;
    }
    // The journal is cut down to what still waits: with five waiting and the database gone at the
    // third, two leave and three stay.
    if (written && !m_options.journal.empty())
        RecordsJournal(m_options.journal).replace({m_waiting.begin(), m_waiting.end()});
    m_worker.waiting = m_waiting.size();
    return whole;
}

// The store may be gone when this returns. Only an unreachable database drops it; any other
// failure leaves it open and is just handed back.
RecordsResult AsyncRecords::runRead(const std::function<void(RecordsStore &)> &work)
{
    if (!m_store)
        return RecordsResult::away(m_worker.reason.empty() ? "the records are not open" : m_worker.reason);
    work(*m_store);
    RecordsResult result = m_store->lastResult();
    if (!result.ok && result.unreachable) {
        m_store.reset();
        lost(result.error);
    }
    return result;
}

RecordsResult AsyncRecords::applyWrite(const RecordsWrite &write)
{
    if (m_lasting)
        return RecordsResult::failure(m_worker.reason);
    bool closing = false;
    {
        std::lock_guard lock(m_lock);
        // Past the grace, changes go to the waiting list and its journal, so a slow database can't
        // hold up closing for each one queued.
        closing = m_stopping && std::chrono::steady_clock::now() - m_stopAt > m_options.closingGrace;
    }
    // A change also waits while older ones do, since order matters: a lift must not overtake the
    // ban it follows.
    if (!m_store || !m_waiting.empty() || closing) {
        keep(write);
        publish();
        return RecordsResult::away(m_worker.reason);
    }
    RecordsResult result = applyRecordsWrite(*m_store, write);
    if (!result.ok && result.unreachable) {
        m_store.reset();
        // lost() publishes the outage before the change is kept, so a second publish() is needed
        // for the new count.
        lost(result.error);
        keep(write);
        publish();
    }
    return result;
}

// A change the database refused is said until one is written.
void AsyncRecords::noteWritten(const RecordsResult &result)
{
    // A lift of a ban another console lifted first (or that ran out) has
    // nothing left to do: no refusal.
    if (result.unreachable || result.error == RecordsStore::kBanLiftedAlready)
        return;
    // A success gives an empty text, which clears an earlier refusal; the same refusal twice
    // running is published once.
    const std::string refused = result.ok ? std::string() : firstLine(result.error);
    if (refused == m_worker.refused)
        return;
    m_worker.refused = refused;
    publish();
}

void AsyncRecords::keep(const RecordsWrite &write)
{
    m_waiting.push_back(write);
    bool dropped = false;
    if (m_waiting.size() > m_options.maxWaiting) {
        // Who was seen, and how a server was read, matter least: the oldest
        // of those goes first.
        auto oldest = std::find_if(m_waiting.begin(), m_waiting.end(), [](const RecordsWrite &w) {
            return std::holds_alternative<RefreshWrite>(w) || std::holds_alternative<ServerReadWrite>(w);
        });
        // With a limit of 3 and ban, refresh, ban waiting, a new lift pushes out the refresh,
        // though the first ban is older. With neither kind waiting, the oldest change goes.
        m_waiting.erase(oldest != m_waiting.end() ? oldest : m_waiting.begin());
        ++m_worker.dropped;
        dropped = true;
    }
    if (!m_options.journal.empty()) {
        RecordsJournal journal(m_options.journal);
        // Appending leaves dropped changes in the file. The counter moves only on a drop, so at
        // every 1000th the file is rewritten from memory; otherwise one change is appended.
        if (dropped && ++m_keptSinceRewrite >= kRewriteAfterDrops) {
            m_keptSinceRewrite = 0;
            journal.replace({m_waiting.begin(), m_waiting.end()});
        } else {
            journal.append(write);
        }
    }
    m_worker.waiting = m_waiting.size();
}

// Callers have let go of the store by now. The first call of an outage fixes since and may alert;
// failed retries after it only update the reason, so the time shown stays that of the start.
void AsyncRecords::lost(const std::string &reason)
{
    const std::string shortReason = firstLine(reason);
    if (m_worker.state != RecordsStatus::State::Unavailable) {
        m_worker.state = RecordsStatus::State::Unavailable;
        m_worker.since = now();
        m_worker.reason = shortReason;
        std::string alert;
        if (!m_alertedThisOutage) {
            m_alertedThisOutage = true;
            alert = "The console's records are unavailable (" + shortReason +
                    "). What is done meanwhile is kept and written once they are back; bans are kept from the "
                    "last list read.";
        }
        publish(alert);
    } else {
        m_worker.reason = shortReason;
        publish();
    }
    scheduleRetry();
}

void AsyncRecords::scheduleRetry()
{
    // One retry at a time, however many jobs find the database gone.
    if (m_retryScheduled)
        return;
    m_retryScheduled = true;
    const auto delay = m_nextRetry;
    // The delay doubles up to lastRetry: with 5 s first and 60 s last the waits are 5, 10, 20, 40,
    // 60, 60. reconnect() sets it back after a full recovery.
    m_nextRetry = std::min(m_nextRetry * 2, m_options.lastRetry);
    std::weak_ptr<bool> alive = m_alive;
    m_scheduler.postDelayed(delay, [this, alive] {
        if (const auto there = alive.lock(); there && *there)
            post(Job::Read, [this] { reconnect(); }); // not worth waiting for at close
    });
}

void AsyncRecords::publish(std::string alert)
{
    // The status is copied here, on the records thread, so the delivered work never reads m_worker
    // while a job changes it.
    RecordsStatus status = m_worker;
    status.waiting = m_waiting.size();
    deliver([this, status, alert = std::move(alert)] {
        const bool changed = !(status == m_status);
        m_status = status;
        // The page and the status line first: the alert waits for the
        // administrator.
        if (changed)
            m_statusChanged.notify(m_status);
        if (!alert.empty())
            m_alerts.showAlert(kAlertTitle, alert);
    });
}

void AsyncRecords::keepBanList(const std::string &server, const std::vector<ConsoleBan> &bans)
{
    // Every server's at once (the Records tab's list): for the tab only, in
    // memory, as the kept lists are by the name the server was reached at.
    if (server.empty()) {
        m_allBans = bans;
        return;
    }
    auto &kept = m_lastBans[server];
    // An unchanged list saves rewriting the file, which holds the lists of all the servers.
    if (kept == bans)
        return;
    kept = bans;
    if (!m_options.banLists.empty())
        saveFileAtomically(m_options.banLists, banListsText(m_lastBans),
                           std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

// Rebuilds the answer from the last lists read and the changes still waiting. An empty server name
// asks for all servers: the full list if one was read in this run, otherwise the kept lists
// joined.
std::vector<ConsoleBan> AsyncRecords::bansFromMemory(const std::string &server, RecordTime at) const
{
    std::vector<ConsoleBan> bans;
    if (server.empty() && m_allBans) {
        bans = *m_allBans;
    } else if (server.empty()) {
        for (const auto &[name, kept] : m_lastBans)
            bans.insert(bans.end(), kept.begin(), kept.end());
    } else {
        if (const auto found = m_lastBans.find(server); found != m_lastBans.end())
            bans = found->second;
        // A ban for every server read with any server's list holds here too.
        auto addEveryServer = [&bans](const std::vector<ConsoleBan> &list) {
            for (const ConsoleBan &ban : list)
                if (ban.scope == BanScope::EveryServer &&
                    std::none_of(bans.begin(), bans.end(), [&](const ConsoleBan &b) { return b.id == ban.id; }))
                    bans.push_back(ban);
        };
        for (const auto &[name, kept] : m_lastBans)
            addEveryServer(kept);
        if (m_allBans)
            addEveryServer(*m_allBans);
    }
    // What was done since the list was read, in order.
    for (const RecordsWrite &write : m_waiting) {
        if (const auto *set = std::get_if<BanWrite>(&write);
            set && (server.empty() || set->ban.server == server || set->ban.scope == BanScope::EveryServer)) {
            // A waiting ban takes the place of those it replaces, so the list looks as it will
            // once the change is written.
            std::erase_if(bans, [&](const ConsoleBan &b) { return banReplaces(set->ban, b); });
            bans.push_back(set->ban);
        } else if (const auto *lift = std::get_if<LiftWrite>(&write)) {
            // Id 0 marks no particular ban, so it is matched neither here nor in the duplicate
            // check below.
            std::erase_if(bans, [&](const ConsoleBan &b) { return b.id != 0 && b.id == lift->id; });
        }
    }
    std::erase_if(bans, [at](const ConsoleBan &b) { return !b.activeAt(at); });
    // A ban for every server is in every server's kept list: once each.
    std::set<std::int64_t> seen;
    // insert() reports false for an id already seen: kept lists with bans 7, 9 and 7, 12 give 7,
    // 9, 12.
    std::erase_if(bans, [&seen](const ConsoleBan &b) { return b.id != 0 && !seen.insert(b.id).second; });
    return bans;
}

// --- The main thread's calls.

void AsyncRecords::write(RecordsWrite change, std::function<void(RecordsResult)> done)
{
    post(Job::Write, [this, change = std::move(change), done = std::move(done)]() mutable {
        const RecordsResult result = applyWrite(change);
        // Comes after applyWrite() whether or not the caller wants an answer, so a refusal still
        // reaches the status.
        noteWritten(result);
        if (done)
            deliver([done = std::move(done), result] { done(result); });
    });
}

void AsyncRecords::activeBans(const std::string &server, RecordTime at, BansDone done)
{
    post(Job::Read, [this, server, at, done = std::move(done)]() mutable {
        std::vector<ConsoleBan> bans;
        RecordsResult result;
        // While changes wait, the database's list would lack them, so the answer comes from
        // memory, which adds them.
        if (m_store && m_waiting.empty()) {
            result = runRead([&](RecordsStore &store) { bans = store.activeBans(server, at); });
            if (result.ok)
                keepBanList(server, bans);
        } else {
            result = RecordsResult::away(m_worker.reason);
        }
        // The failed result goes along with the remembered bans, so the caller can tell them from
        // a fresh list.
        if (!result.ok)
            bans = bansFromMemory(server, at);
        deliver([done = std::move(done), bans = std::move(bans), result]() mutable { done(std::move(bans), result); });
    });
}

void AsyncRecords::serverHistory(const std::string &server, RecordTime from, RecordTime to, HistoryDone done)
{
    read<std::vector<ServerReadRecord>>(
        [server, from, to](RecordsStore &store) { return store.serverHistory(server, from, to); }, std::move(done));
}

void AsyncRecords::liftExpiredBans(RecordTime at, const std::string &login,
                                   std::function<void(std::vector<ConsoleBan>)> done)
{
    post(Job::Write, [this, at, login, done = std::move(done)]() mutable {
        std::vector<ConsoleBan> lifted;
        // Skipped while the store is away or changes wait; the callback then gets an empty list.
        if (m_store && m_waiting.empty()) {
            runRead([&](RecordsStore &store) { lifted = store.liftExpiredBans(at); });
            // Each lifted ban is logged as an action. If the database goes midway, applyWrite()
            // keeps the remaining actions to be written later.
            for (const ConsoleBan &ban : lifted)
                applyWrite(ActionWrite{
                    {0, at, login, ban.server, "expire", ban.guid, ban.name, ban.reason, 0, "the ban ran out"}});
        }
        if (done)
            deliver([done = std::move(done), lifted = std::move(lifted)]() mutable { done(std::move(lifted)); });
    });
}

} // namespace vx
