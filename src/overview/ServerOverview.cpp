/*
 * Keeps one row per saved server up to date by reading the servers in the background and turns
 * changes between reads into notices. A read starts on the main thread, runs on the pool with
 * copies of what it needs, and is posted back, where the row, the watch counters, the log and the
 * two optional sinks are updated. A label has at most one read out at a time, and a generation
 * number per label tells whether a returning answer still belongs to the entry now saved under it.
 */
#include "overview/ServerOverview.h"

#include "connection/CoDServer.h"
#include "overview/ReadPool.h"
#include "platform/DesktopNotifier.h"
#include "platform/Preferences.h"
#include "records/ServerReadRecord.h"

#include <algorithm>
#include <ctime>

namespace vx {

namespace {

// Gives hours and minutes in the machine's time zone. "03:12" and its terminator take six of the
// buffer's eight bytes.
std::string localClock(std::chrono::system_clock::time_point at)
{
    const std::time_t seconds = std::chrono::system_clock::to_time_t(at);
    std::tm local{};
    ::localtime_r(&seconds, &local);
    char clock[8] = {};
    std::strftime(clock, sizeof clock, "%H:%M", &local);
    return clock;
}

const char *recordState(ReadOutcome outcome)
{
    switch (outcome) {
    case ReadOutcome::Answering:
        return "Answering";
    case ReadOutcome::InvalidPassword:
        return "Invalid password";
    case ReadOutcome::NotAnswering:
        break;
    }
    return "Not answering";
}

} // namespace

std::string overviewStateText(const OverviewRow &row)
{
    switch (row.state) {
    case OverviewState::NotChecked:
        return "Not checked yet";
    case OverviewState::Answering:
        return "Answering";
    case OverviewState::InvalidPassword:
        return "Invalid password";
    // This state leaves the switch because its text depends on more than the state: a read that
    // reached no server is explained first, and only then does the time of the silence count.
    case OverviewState::NotAnswering:
        break;
    }
    // Short enough for the column; the row's tooltip has the whole sentence.
    if (!row.unreachable.empty())
        return CoDServer::parsePort(row.port) ? "Host \"" + row.host + "\" not found"
                                              : "No port number \"" + row.port + "\"";
    return row.notAnsweringSince ? "Not answering since " + localClock(*row.notAnsweringSince) : "Not answering";
}

// Rounds down to whole minutes: 4350 s is 72 minutes, so "1 h 12 min", while 3600 s gives just "1
// h". A negative span, possible when the wall clock is set back, reads as less than a minute.
std::string awayText(std::chrono::seconds away)
{
    const long long minutes = away.count() / 60;
    if (minutes < 1)
        return "less than a minute";
    if (minutes < 60)
        return std::to_string(minutes) + " min";
    const long long hours = minutes / 60;
    const long long rest = minutes % 60;
    return std::to_string(hours) + " h" + (rest ? " " + std::to_string(rest) + " min" : std::string());
}

ServerOverview::ServerOverview(Scheduler &scheduler, Preferences &preferences, ServerQueues &queues,
                               RConExchange exchange, DesktopNotifier &notifier, WallClock clock)
    : m_scheduler(scheduler), m_preferences(preferences), m_queues(queues), m_exchange(std::move(exchange)),
      m_notifier(notifier), m_clock(clock ? std::move(clock) : WallClock([] { return std::chrono::system_clock::now(); })),
      m_pool(std::make_unique<ReadPool>())
{
}

ServerOverview::~ServerOverview()
{
    // Expiring the token first makes results already posted, or posted while the pool winds down,
    // do nothing when the scheduler runs them.
    m_alive.reset();
    m_scheduler.stopTimer(m_timer);
    // The pool goes first (members go in reverse), waiting for the reads in flight.
    m_pool.reset();
}

OverviewRow *ServerOverview::findRow(const std::string &label)
{
    const auto it = std::find_if(m_rows.begin(), m_rows.end(), [&](const OverviewRow &row) { return row.label == label; });
    return it == m_rows.end() ? nullptr : &*it;
}

const OverviewRow *ServerOverview::row(const std::string &label) const
{
    return const_cast<ServerOverview *>(this)->findRow(label);
}

// Splits the preference at line breaks. Empty lines are skipped, and the last label needs no line
// break after it, because a failed find is cut down to the text's length.
std::set<std::string> ServerOverview::quietServers() const
{
    std::set<std::string> quiet;
    const std::string text = m_preferences.stringValue(kQuietServersKey);
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        if (end > start)
            quiet.insert(text.substr(start, end - start));
        start = end + 1;
    }
    return quiet;
}

// Rebuilds the rows in the order of the new list. An unchanged entry keeps its row with all it has
// learned; a new or changed one starts blank under a new generation.
void ServerOverview::setServers(const SavedServerList &servers)
{
    const std::set<std::string> quiet = quietServers();
    std::vector<OverviewRow> rows;
    std::vector<std::string> toRead;
    for (const auto &[label, server] : servers) {
        const auto old = m_servers.find(label);
        OverviewRow *kept = findRow(label);
        if (kept && old != m_servers.end() && old->second == server) {
            // The old row can be moved out, since m_rows is replaced as a whole below.
            rows.push_back(std::move(*kept));
            continue;
        }
        // New, or reached another way now: what was learned no longer holds.
        OverviewRow row;
        row.label = label;
        row.host = server.host;
        row.port = server.port;
        row.address = server.host + ":" + server.port;
        row.notifies = !quiet.count(label);
        rows.push_back(std::move(row));
        m_watches.erase(label);
        m_packing.erase(label);
        // The counter is shared by all labels and only goes up, so a label removed and added again
        // never gets back a number that an older read still carries.
        m_generations[label] = ++m_lastGeneration;
        // A second read beside the old one would break the rule of one per label, so finishRead
        // starts it when the old one returns.
        if (m_inFlight.count(label))
            m_readAgain.insert(label);
        else
            toRead.push_back(label);
    }
    // m_inFlight is left alone for removed labels: their reads are still out, and a label that
    // comes back in the meantime must wait for them.
    for (const auto &[label, server] : m_servers)
        if (!servers.count(label)) {
            m_watches.erase(label);
            m_packing.erase(label);
            m_generations.erase(label);
            m_readAgain.erase(label);
        }
    // The new list must be in place before startRead, which takes host, port and password from
    // m_servers.
    m_servers = servers;
    m_rows = std::move(rows);
    rowsChanged.notify();
    if (m_started)
        for (const auto &label : toRead)
            startRead(*findRow(label));
}

void ServerOverview::start()
{
    m_started = true;
    restartTimer();
    readAll();
}

// Replaces the running timer, so the new interval counts from now. The preference is held between
// 10 and 3600 seconds: a stored 5 reads every 10 seconds.
void ServerOverview::restartTimer()
{
    m_scheduler.stopTimer(m_timer);
    const long long seconds =
        std::clamp(m_preferences.intValue(kReadSecondsKey), kMinimumReadSeconds, kMaximumReadSeconds);
    m_timer = m_scheduler.startTimer(std::chrono::seconds(seconds), true, [this] { readAll(); });
}

// Skipping servers whose read is still out keeps reads from piling up on a slow one when the
// interval is shorter than its time to give up.
void ServerOverview::readAll()
{
    for (auto &row : m_rows)
        if (!m_inFlight.count(row.label))
            startRead(row);
}

// Applies a stored preference to the running overview. A new interval matters only after start(),
// which reads the preference itself.
void ServerOverview::preferenceChanged(const std::string &key)
{
    if (key == kReadSecondsKey && m_started) {
        restartTimer();
    } else if (key == kQuietServersKey) {
        const std::set<std::string> quiet = quietServers();
        for (auto &row : m_rows)
            row.notifies = !quiet.count(row.label);
        rowsChanged.notify();
    }
}

// Rewrites the whole list from the set, which also drops duplicates and empty lines, then applies
// it to the rows through preferenceChanged.
void ServerOverview::setNotifies(const std::string &label, bool on)
{
    std::set<std::string> quiet = quietServers();
    if (on)
        quiet.erase(label);
    else
        quiet.insert(label);
    std::string text;
    for (const auto &name : quiet)
        text += (text.empty() ? "" : "\n") + name;
    m_preferences.setString(kQuietServersKey, text);
    preferenceChanged(kQuietServersKey);
}

void ServerOverview::startRead(OverviewRow &row)
{
    const auto server = m_servers.find(row.label);
    if (server == m_servers.end())
        return;
    // What is known of a server's packing outlives one read, so the next one starts from it. The
    // pointer is shared because setServers may erase the entry while a read still writes to it.
    auto &support = m_packing[row.label];
    if (!support)
        support = std::make_shared<std::atomic<PackingSupport>>(PackingSupport::Unknown);
    m_inFlight.insert(row.label);
    OverviewTarget target{server->second.host, server->second.port, server->second.password.value_or("")};
    const bool packing = m_preferences.boolValue(CoDServer::kPackCommandsKey);
    // The generation and start time are taken here on the main thread, and the target and exchange
    // are copied, so the job touches no member that the main thread may change.
    m_pool->run([this, alive = std::weak_ptr<int>(m_alive), label = row.label, generation = m_generations[row.label],
                 started = m_clock(), target = std::move(target), packing, support, &queues = m_queues,
                 exchange = m_exchange, &scheduler = m_scheduler] {
        OverviewReading reading = readServer(target, queues, exchange, packing, *support);
        // Only a shortcut during shutdown; the check that counts is the one in the posted work,
        // made right before the object is used.
        if (alive.expired())
            return;
        scheduler.postDelayed(std::chrono::milliseconds(0),
                              [this, alive, label, generation, started, reading = std::move(reading)] {
                                  if (alive.lock())
                                      finishRead(label, generation, started, reading);
                              });
    });
}

// Takes one result into the row: first it settles whether the answer is current, then the notices,
// which need the old state, then the new state, and last the sinks.
void ServerOverview::finishRead(const std::string &label, std::uint64_t generation,
                                std::chrono::system_clock::time_point started, const OverviewReading &reading)
{
    m_inFlight.erase(label);
    OverviewRow *row = findRow(label);
    const auto current = m_generations.find(label);
    // The entry was removed or changed while the read was out. Its answer is dropped, and a label
    // that is still listed is read again with its new address.
    if (!row || current == m_generations.end() || current->second != generation) {
        if (row && m_readAgain.erase(label))
            startRead(*row);
        return;
    }
    Watch &watch = m_watches[label];
    row->address = reading.server;
    row->lastRead = m_clock();
    row->unreachable = reading.unreachable ? reading.error : std::string();
    const bool replied = reading.outcome != ReadOutcome::NotAnswering;
    if (replied) {
        // Only a silence that was announced gets a notice of its end. It is measured between the
        // starts of two reads: the first unanswered one and this one.
        if (row->lost && row->notAnsweringSince)
            notice(*row, label + " is back after " +
                             awayText(std::chrono::duration_cast<std::chrono::seconds>(started - *row->notAnsweringSince)));
        // Told on the change only, not at every read, and not when the very first reply is a
        // refusal. A refusal counts as a reply, so it also ends a silence.
        if (reading.outcome == ReadOutcome::InvalidPassword && watch.answeredOnce &&
            watch.last != ReadOutcome::InvalidPassword)
            notice(*row, label + " refuses the password");
        watch.unanswered = 0;
        watch.answeredOnce = true;
        row->lost = false;
        row->notAnsweringSince.reset();
    } else {
        if (++watch.unanswered == 1)
            row->notAnsweringSince = started;
        // One missed read is let pass. With reads at 12:00 and 12:01 unanswered, the notice comes
        // with the second and says 12:00. A server that has never replied is not announced.
        if (watch.unanswered == 2 && watch.answeredOnce && !row->lost) {
            row->lost = true;
            notice(*row, label + " is not answering since " + localClock(*row->notAnsweringSince));
        }
    }
    watch.last = reading.outcome;
    switch (reading.outcome) {
    case ReadOutcome::Answering:
        row->state = OverviewState::Answering;
        row->replyMilliseconds = reading.replyMilliseconds;
        row->facts = reading.facts;
        break;
    // The facts stay as they were, so the row can go on showing the last known map and players;
    // only the reply time is cleared.
    case ReadOutcome::InvalidPassword:
        row->state = OverviewState::InvalidPassword;
        row->replyMilliseconds.reset();
        break;
    case ReadOutcome::NotAnswering:
        row->state = OverviewState::NotAnswering;
        row->replyMilliseconds.reset();
        break;
    }
    rowsChanged.notify();

    if (m_recordSink) {
        ServerReadRecord record;
        record.server = reading.server;
        // The record carries the time the read was started, in seconds since the epoch, not the
        // time its result arrived.
        record.at = std::chrono::duration_cast<std::chrono::seconds>(started.time_since_epoch()).count();
        record.answering = reading.outcome == ReadOutcome::Answering;
        record.state = recordState(reading.outcome);
        // Without an answer the reading's facts are blank, and copying them would record an empty
        // server instead of an unknown one.
        if (record.answering) {
            record.players = reading.facts.players;
            record.bots = reading.facts.bots;
            record.maxPlayers = reading.facts.maxPlayers;
            record.map = reading.facts.map;
            record.gametype = reading.facts.gametype;
            record.replyMilliseconds = reading.replyMilliseconds;
        }
        m_recordSink(record);
    }
    if (m_playersSeen && reading.outcome == ReadOutcome::Answering)
        m_playersSeen(reading.server, reading.facts.playerList);
    if (m_readAgain.erase(label))
        startRead(*row);
}

// The preference silences only the desktop; the log and its observers get the notice either way.
// Beyond 200 entries the oldest is dropped.
void ServerOverview::notice(const OverviewRow &row, const std::string &text)
{
    OverviewNotice entry{m_clock(), row.label, text};
    if (row.notifies)
        (void)m_notifier.notify(kNoticeTitle, text);
    m_notices.push_back(entry);
    while (m_notices.size() > kNoticesKept)
        m_notices.pop_front();
    noticeAdded.notify(entry);
}

} // namespace vx
