#pragma once

#include "base/Observers.h"
#include "overview/OverviewRead.h"
#include "platform/Scheduler.h"
#include "servers/SavedServer.h"

#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace vx {

class DesktopNotifier;
class Preferences;
class ReadPool;
class ServerQueues;
struct ServerReadRecord;

enum class OverviewState { NotChecked, Answering, NotAnswering, InvalidPassword };

// One saved server as the overview shows it.
struct OverviewRow {
    std::string label;
    std::string host;
    std::string port;
    // "192.0.2.1:28960" once a read resolved it, "host:port" before.
    std::string address;
    OverviewState state = OverviewState::NotChecked;
    // The first read of the present silence.
    std::optional<std::chrono::system_clock::time_point> notAnsweringSince;
    std::optional<int> replyMilliseconds;
    // From the last read that answered; kept while the server is silent.
    std::optional<OverviewFacts> facts;
    std::optional<std::chrono::system_clock::time_point> lastRead;
    // Answered, then left two reads in a row unanswered.
    bool lost = false;
    bool notifies = true;
    // Why the last read reached no server ("The host name "eu.example"
    // could not be resolved (…)."); empty when it was sent.
    std::string unreachable;
};

// "Answering", "Not answering since 03:12" (local time), "Invalid password",
// "Not checked yet"; "Host "eu.example" not found" or "No port number "x""
// when a read reached no server (`unreachable` says why in full).
std::string overviewStateText(const OverviewRow &row);
// "1 h 12 min", "3 min", "less than a minute".
std::string awayText(std::chrono::seconds away);

// A notice in the overview's log, whether or not the desktop showed it.
struct OverviewNotice {
    std::chrono::system_clock::time_point at;
    std::string label;
    std::string text;
};

// Every saved server read at once, each through its own queue, every
// `overviewReadSeconds`; the rows, the lost-server notices and their log.
// Lives on the main thread: the reads run on a pool of their own and their
// results come back as posted work, so the main thread never waits.
class ServerOverview final {
public:
    static constexpr const char *kReadSecondsKey = "overviewReadSeconds";
    static constexpr long long kDefaultReadSeconds = 60;
    static constexpr long long kMinimumReadSeconds = 10;
    static constexpr long long kMaximumReadSeconds = 3600;
    static constexpr const char *kShowAtStartKey = "showOverviewAtStart";
    // The labels, one a line, whose notices stay in the log only.
    static constexpr const char *kQuietServersKey = "overviewQuietServers";
    static constexpr const char *kNoticeTitle = "Server Overview";
    static constexpr std::size_t kNoticesKept = 200;

    using WallClock = std::function<std::chrono::system_clock::time_point()>;
    using RecordSink = std::function<void(const ServerReadRecord &)>;
    using PlayersSeen = std::function<void(const std::string &server, const std::vector<PlayerInst> &players)>;

    // `exchange` is the program's chain through `queues`.
    ServerOverview(Scheduler &scheduler, Preferences &preferences, ServerQueues &queues, RConExchange exchange,
                   DesktopNotifier &notifier, WallClock clock = {});
    ~ServerOverview();
    ServerOverview(const ServerOverview &) = delete;
    ServerOverview &operator=(const ServerOverview &) = delete;

    // The saved servers, in label order; a new or changed entry is read at
    // once when reading has started.
    void setServers(const SavedServerList &servers);
    // Reads every server now and then on the interval.
    void start();
    // Every server not being read is read now.
    void readAll();
    // The interval or the quiet servers changed.
    void preferenceChanged(const std::string &key);

    void setRecordSink(RecordSink sink) { m_recordSink = std::move(sink); }
    void setPlayersSeen(PlayersSeen seen) { m_playersSeen = std::move(seen); }

    const std::vector<OverviewRow> &rows() const { return m_rows; }
    const OverviewRow *row(const std::string &label) const;
    const std::deque<OverviewNotice> &notices() const { return m_notices; }
    // Off: the server's notices go only to the log (kept in the preferences).
    void setNotifies(const std::string &label, bool on);
    // How many reads are on their way.
    std::size_t readsInFlight() const { return m_inFlight.size(); }

    // After the rows changed (a read came back, the list changed).
    Observers<> rowsChanged;
    Observers<const OverviewNotice &> noticeAdded;

private:
    struct Watch {
        int unanswered = 0;
        bool answeredOnce = false;
        ReadOutcome last = ReadOutcome::NotAnswering;
    };

    void restartTimer();
    void startRead(OverviewRow &row);
    void finishRead(const std::string &label, std::uint64_t generation, std::chrono::system_clock::time_point started,
                    const OverviewReading &reading);
    void notice(const OverviewRow &row, const std::string &text);
    std::set<std::string> quietServers() const;
    OverviewRow *findRow(const std::string &label);

    Scheduler &m_scheduler;
    Preferences &m_preferences;
    ServerQueues &m_queues;
    RConExchange m_exchange;
    DesktopNotifier &m_notifier;
    WallClock m_clock;
    RecordSink m_recordSink;
    PlayersSeen m_playersSeen;

    std::vector<OverviewRow> m_rows;
    SavedServerList m_servers;
    std::map<std::string, Watch> m_watches;
    std::map<std::string, std::uint64_t> m_generations; // a changed entry drops the answers to its older reads
    std::set<std::string> m_inFlight;
    std::set<std::string> m_readAgain; // changed while a read of the old entry was out
    std::map<std::string, std::shared_ptr<std::atomic<PackingSupport>>> m_packing;
    std::deque<OverviewNotice> m_notices;
    TimerId m_timer = kNoTimer;
    bool m_started = false;
    std::uint64_t m_lastGeneration = 0;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
    std::unique_ptr<ReadPool> m_pool;
};

} // namespace vx
