#pragma once

#include "base/Observers.h"
#include "records/RecordTypes.h"
#include "records/RecordsStore.h"
#include "records/RecordsWrite.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace vx {

class Alerts;
class Scheduler;

// Where the records stand, as the window shows it.
struct RecordsStatus {
    enum class State {
        Opening,     // the first open has not ended yet
        Available,   // the records are there
        Unavailable, // away for now: changes wait and the store is opened again
        None,        // the console runs without records (they are not set up)
    };
    State state = State::Opening;
    RecordTime since = 0; // when the records went away, or came back
    std::string reason;   // why they are away, or none
    std::size_t waiting = 0; // changes not yet written
    std::size_t dropped = 0; // changes given up because too many waited
    std::string refused;     // why the database refused the last change, until one is written
    std::string notice;      // the store's standing word about itself (RecordsStore::notice)

    // "Records unavailable since 12:03 (reason)", "Records available again
    // since 12:07", or nothing while there is nothing to say. Local time.
    std::string text() const;
    bool operator==(const RecordsStatus &) const = default;
};

// The records behind one worker thread: every call to the store runs there,
// one after another in the order given, and its result comes back through
// the scheduler on the main thread (to a caller that is still there). The
// main thread never waits for the database.
//
// When the store goes away (a lost connection, a locked or read-only file)
// the changes made meanwhile wait in order, in memory and in a journal
// beside the records, and the store is opened again with growing pauses;
// once it is back they are written and the window is told. Bans are then
// read from the last list read, with the bans set and lifted meanwhile.
class AsyncRecords final {
public:
    struct OpenAttempt {
        std::unique_ptr<RecordsStore> store;
        std::string reason; // short: why not
        std::string alert;  // what the administrator is told the first time
        bool lasting = false; // nothing will change by trying again
    };
    // Opens the store; runs on the records thread.
    using Opener = std::function<OpenAttempt()>;

    struct Options {
        std::filesystem::path journal; // empty: changes wait in memory only
        std::filesystem::path banLists; // the last ban lists read; empty: in memory only
        std::size_t maxWaiting = 20000;
        std::chrono::milliseconds firstRetry{1000};
        std::chrono::milliseconds lastRetry{60000};
        // Writes still waiting when the console closes get this long, then
        // go to the journal.
        std::chrono::milliseconds closingGrace{2000};
        RecordClock clock; // the time the status tells
    };

    static constexpr const char *kAlertTitle = "Records Unavailable";
    static constexpr const char *kJournalName = "Records.journal";
    static constexpr const char *kBanListsName = "Records.bans";

    AsyncRecords(Scheduler &scheduler, Alerts &alerts, Opener opener, Options options);
    ~AsyncRecords();
    AsyncRecords(const AsyncRecords &) = delete;
    AsyncRecords &operator=(const AsyncRecords &) = delete;

    // A change; `done` (on the main thread) hears whether it was written,
    // kept to be written later (ok, `unreachable` set) or refused.
    void write(RecordsWrite write, std::function<void(RecordsResult)> done = {});

    // Any read: `work` runs on the records thread with the store; `done` gets
    // what it gave and whether it reached the database.
    template <typename T>
    void read(std::function<T(RecordsStore &)> work, std::function<void(T, RecordsResult)> done)
    {
        post(Job::Read, [this, work = std::move(work), done = std::move(done)]() mutable {
            auto value = std::make_shared<T>();
            const RecordsResult result = runRead([&](RecordsStore &store) { *value = work(store); });
            deliver([done = std::move(done), value, result] { done(std::move(*value), result); });
        });
    }

    // Bans in force on `server` (empty: every server) at `now`. While the
    // records are away: the last list read for it, with what was set and
    // lifted since.
    using BansDone = std::function<void(std::vector<ConsoleBan>, RecordsResult)>;
    void activeBans(const std::string &server, RecordTime now, BansDone done);
    // The reads of `server` kept from `from` to `to` (exclusive), oldest
    // first; none while the records are away (the result says so).
    using HistoryDone = std::function<void(std::vector<ServerReadRecord>, RecordsResult)>;
    void serverHistory(const std::string &server, RecordTime from, RecordTime to, HistoryDone done);
    // Lifts the bans that ran out, each recorded as an "expire" action by
    // `login`; nothing while the records are away.
    void liftExpiredBans(RecordTime now, const std::string &login,
                         std::function<void(std::vector<ConsoleBan>)> done = {});

    // Main thread.
    const RecordsStatus &status() const { return m_status; }
    Observers<const RecordsStatus &> &statusChanged() { return m_statusChanged; }

    // Blocks until every job given so far has run (tests and benchmarks;
    // never the window). Results are then waiting on the scheduler.
    void waitUntilIdle();

private:
    enum class Job { Read, Write };

    void post(Job kind, std::function<void()> job);
    void deliver(std::function<void()> work);
    void run();

    // The records thread's side.
    void open();
    void reconnect();
    RecordsResult runRead(const std::function<void(RecordsStore &)> &work);
    RecordsResult applyWrite(const RecordsWrite &write);
    void keep(const RecordsWrite &write);
    void noteWritten(const RecordsResult &result);
    bool writeWaiting();
    void lost(const std::string &reason);
    void scheduleRetry();
    void publish(std::string alert = {});
    RecordTime now() const;
    std::vector<ConsoleBan> bansFromMemory(const std::string &server, RecordTime now) const;
    void keepBanList(const std::string &server, const std::vector<ConsoleBan> &bans);

    Scheduler &m_scheduler;
    Alerts &m_alerts;
    Opener m_opener;
    Options m_options;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);

    // The records thread's own.
    std::unique_ptr<RecordsStore> m_store;
    bool m_lasting = false;
    std::deque<RecordsWrite> m_waiting;
    RecordsStatus m_worker;
    bool m_alertedThisOutage = false;
    bool m_retryScheduled = false;
    std::chrono::milliseconds m_nextRetry{0};
    std::size_t m_keptSinceRewrite = 0;
    BanLists m_lastBans;
    std::optional<std::vector<ConsoleBan>> m_allBans; // every server's, as last read

    // Main thread.
    RecordsStatus m_status;
    Observers<const RecordsStatus &> m_statusChanged;

    // The queue between them.
    std::mutex m_lock;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<std::pair<Job, std::function<void()>>> m_jobs;
    bool m_busy = false;
    bool m_stopping = false;
    std::chrono::steady_clock::time_point m_stopAt;
    std::thread m_thread;
};

} // namespace vx
