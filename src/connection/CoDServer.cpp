/*
 * Talks to one game server over RCon, caches the dvars its replies tell of and reports what fails.
 * connectToHost forgets the last server, reads a full dump, queries the required dvars the dump
 * did not give and then runs a handshake in which the catalogs check their own dvars; attach is
 * the shorter way, with a few queries and no dump. After that, sets, queries and commands go out
 * singly or packed together, and their results reach the cache and the console on the main thread.
 * The cache, the known names, the endpoint and the answering state are shared with worker threads
 * under m_lock. Background jobs carry copies and the connection number, so a reply that outlives
 * its connection is not applied.
 */
#include "connection/CoDServer.h"

#include "connection/CommandOutcome.h"
#include "platform/Alerts.h"
#include "platform/BackgroundWorker.h"
#include "platform/Preferences.h"
#include "platform/Scheduler.h"
#include "connection/ReplySplitter.h"
#include "transport/DatagramPacket.h"
#include "transport/RequestPacking.h"
#include "base/TextUtils.h"

#include <algorithm>
#include <charconv>
#include <set>
#include <string_view>

namespace vx {

namespace {

// A set of this dvar is masked in the console, kept out of the history and, once it succeeds,
// changes the password that later requests carry.
constexpr const char *kPasswordDvar = "rcon_password";

// How many names an alert about unknown dvars lists before "and N more".
constexpr std::size_t kUnknownNamesShown = 5;

// A dump line's name and value; the value may be empty.
std::optional<std::pair<std::string, std::string>> parseDvarLine(const std::string &line)
{
    // The name is the last word before the first quote. In a line of two blanks, sv_hostname and a
    // quoted value, the quote is at 14, nameEnd steps back to 13, the last blank before the name
    // is at 1, and so the name is the 11 characters from 2.
    const auto open = line.find('"');
    if (open == std::string::npos)
        return std::nullopt;
    // A value that goes on over the next line has no closing quote here, so the dump does not put
    // that dvar in the cache and it has to be queried.
    const auto close = line.find('"', open + 1);
    if (close == std::string::npos)
        return std::nullopt;
    auto nameEnd = open;
    while (nameEnd > 0 && line[nameEnd - 1] == ' ')
        --nameEnd;
    // Nothing but blanks stood before the quote. Leaving here also keeps nameEnd - 1 below from
    // wrapping around.
    if (nameEnd == 0)
        return std::nullopt;
    const auto blank = line.rfind(' ', nameEnd - 1);
    const auto nameStart = blank == std::string::npos ? 0 : blank + 1;
    return std::pair(line.substr(nameStart, nameEnd - nameStart), line.substr(open + 1, close - open - 1));
}

// The name of a dump entry: the dump indents every name, and the value's
// quote follows it. A value holding a line feed goes on over lines that are
// not entries.
std::optional<std::string> dumpEntryName(std::string_view line)
{
    // A line that starts at column 0 is not an entry, which keeps out the unindented lines of the
    // dump; npos means an empty or blank line.
    const auto start = line.find_first_not_of(' ');
    if (start == 0 || start == std::string_view::npos)
        return std::nullopt;
    const auto end = line.find_first_of(" \"", start);
    if (end == std::string_view::npos || end == start)
        return std::nullopt;
    // Only blanks may stand between the name and the quote. A line with two words before the quote
    // is no entry here, though parseDvarLine would take its second word as a name.
    const auto quote = line.find_first_not_of(' ', end);
    if (quote == std::string_view::npos || line[quote] != '"')
        return std::nullopt;
    return std::string(line.substr(start, end - start));
}

// The count of "%i total dvars", none for any other line.
std::optional<std::size_t> dumpTotal(std::string_view line)
{
    constexpr std::string_view suffix = " total dvars";
    // A line that is the suffix alone is turned away too, as it has no digits to read.
    if (line.size() <= suffix.size() || line.substr(line.size() - suffix.size()) != suffix)
        return std::nullopt;
    const std::string_view digits = line.substr(0, line.size() - suffix.size());
    std::size_t total = 0;
    // The whole prefix must be digits: "3120 total dvars" gives 3120, while a leading blank, a
    // sign or an overflowing number gives none.
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), total);
    if (error != std::errc() || end != digits.data() + digits.size())
        return std::nullopt;
    return total;
}

} // namespace

// What a dump tells beyond the cached values. It lives in connectToHost for one attempt, and the
// handshake holds it by reference.
struct CoDServer::DumpReading {
    // Every name the dump listed, also those whose value is empty.
    std::set<std::string> listed;
    // Its end line came and its count matches the dvars read: a dvar it
    // lacks is unknown to the server.
    bool complete = false;
};

// Without a background worker the two InBackground methods send on the caller's thread and call
// done before they return. An empty resolver is replaced by resolveHost.
CoDServer::CoDServer(Alerts &alerts, Scheduler &scheduler, RConExchange exchange, BackgroundWorker *background,
                     HostResolver resolve)
    : m_alerts(alerts),
      m_scheduler(scheduler),
      m_exchange(std::move(exchange)),
      m_background(background),
      m_resolve(resolve ? std::move(resolve) : HostResolver(resolveHost))
{
}

// An attempt by connectToHost ends in an alert unless the dump or a query has put each of these in
// the cache.
const std::vector<std::string> &CoDServer::requiredDvars()
{
    static const std::vector<std::string> names{"rcon_password",       "sv_hostname",
                                                "sv_ranked",           "playlist_enabled",
                                                "playlist_excludeMap", "playlist_excludeGametype",
                                                "playlist_excludeGametypeMap"};
    return names;
}

const std::vector<MainTab> &CoDServer::rankedTabItems()
{
    static const std::vector<MainTab> tabs = tabSetFor(true, false);
    return tabs;
}

// This list is spelled out here while the ranked one comes from tabSetFor, so a change there does
// not reach it.
const std::vector<MainTab> &CoDServer::unrankedTabItems()
{
    static const std::vector<MainTab> tabs{MainTab::Players,  MainTab::Maps,          MainTab::Playlists,
                                           MainTab::UnrankedSettings, MainTab::Messages, MainTab::ConfigBuilder,
                                           MainTab::Records,  MainTab::Console};
    return tabs;
}

// " +28960 " is trimmed, loses its plus sign and gives 28960. "28960x" gives none because a
// character is left over, and "0", "-1" and "65536" give none because they are out of range.
std::optional<std::int64_t> CoDServer::parsePort(const std::string &text)
{
    std::string_view digits = trimmed(text, " \t");
    if (digits.empty())
        return std::nullopt;
    // from_chars accepts a minus sign but no plus sign, so the plus has to go first.
    if (digits.front() == '+')
        digits.remove_prefix(1);
    std::int64_t port = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
    // Only the low 16 bits would travel: a port outside them would reach another one.
    if (error != std::errc() || end != digits.data() + digits.size() || port < 1 || port > 65535)
        return std::nullopt;
    return port;
}

void CoDServer::connectToHost(const std::string &host, const std::string &portText, const std::string &password)
{
    // This comes before any check, so that even an attempt with a bad port leaves no values of the
    // last server behind.
    forgetServer();

    const auto port = parsePort(portText);
    if (!port) {
        m_alerts.showAlert("Invalid Port", "The value entered '" + portText + "' is invalid");
        setConnectFailed();
        return;
    }

    // Looked up anew at every attempt, so a name that moved is followed; a
    // name that resolves to nothing is named, and nothing is sent.
    const ResolvedHost resolved = m_resolve(host);
    if (!resolved.ok()) {
        m_alerts.showAlert("Command Send Error", resolved.error);
        setConnectFailed();
        return;
    }

    // The endpoint is passed in full, because the members still hold the last server's until this
    // request has succeeded.
    const RConReply dump = exchange({resolved.address, *port, password}, "dvardump", ResendClass::Read);
    if (!dump.ok()) {
        m_alerts.showAlert("Command Send Error", dump.text);
        setConnectFailed();
        return;
    }
    {
        // Requests go to the address just looked up, without another lookup; the host as it was
        // entered is kept beside it. All four change under one lock, so endpoint() on another
        // thread cannot mix two servers.
        std::lock_guard lock(m_lock);
        m_host = host;
        m_address = resolved.address;
        m_port = *port;
        m_password = password;
    }
    // Set ahead of the handshake, because public calls such as verifyDvar and setDvar send nothing
    // while it is false. failAttempt takes it back.
    m_isConnected = true;
    const DumpReading reading = readDump(dump.text);

    // Every missing one is asked for, all in as few requests as fit, also
    // after one was unknown; a failed exchange ends the attempt.
    bool foundAll = true;
    // An unknown dvar is named in the alert. One whose reply could not be read only clears
    // foundAll, so it leads to the general alert below without being named.
    std::vector<std::string> unknown;
    std::vector<std::string> missing;
    for (const auto &name : requiredDvars())
        if (!cacheHolds(name))
            missing.push_back(name);
    // No result means that an exchange failed and queryPacked has already shown its alert, so none
    // is added here.
    const auto outcomes = resolveMissing(missing, reading, password);
    if (!outcomes) {
        failAttempt();
        return;
    }
    for (std::size_t i = 0; i < missing.size(); ++i) {
        if ((*outcomes)[i] == Query::Unknown)
            unknown.push_back(missing[i]);
        foundAll = foundAll && (*outcomes)[i] == Query::Stored;
    }
    reportUnknownDvars(unknown);
    if (!foundAll) {
        m_alerts.showAlert("Server Communication Error",
                           "Unable to fine all required dvars!\n\n- The server is not communicating properly.");
        setConnectFailed();
        return;
    }

    // Reads sv_ranked and playlist_enabled from the cache, so it has to follow the queries above;
    // it also has to come before the handshake, which passes isRanked on.
    learnKind();

    // The catalogs load and check their dvars, the playlist controls follow.
    class AttemptHandshake final : public Handshake {
    public:
        // Holds references to the dump reading and the password of this attempt, so it must not be
        // kept beyond the duringHandshake call.
        AttemptHandshake(CoDServer &server, const DumpReading &dump, const std::string &password)
            : m_server(server), m_dump(dump), m_password(password)
        {
        }
        bool isRanked() const override { return m_server.isRanked(); }
        bool checkDvars(const CatalogDvars &dvars) override
        {
            return m_server.checkCatalogDvars(dvars, m_dump, m_password);
        }

    private:
        CoDServer &m_server;
        const DumpReading &m_dump;
        const std::string &m_password;
    } handshake(*this, reading, password);
    // checkDvars gives false when an exchange failed, not when dvars are merely unknown; those are
    // reported and the connection stands.
    if (!m_participants.duringHandshake(handshake))
        failAttempt();
}

// Resets what was learned from the last server but leaves its host, port and password, which a
// successful attempt overwrites. It belongs on the main thread, where attach sends it.
void CoDServer::forgetServer()
{
    m_isConnected = false;
    // Background jobs remember the number they started with; a reply arriving after this step is
    // turned into an error for its caller and not applied.
    ++m_connectionNumber;
    setAnswering(std::nullopt);
    // Nothing learned from the last server survives into this attempt.
    m_isRanked = false;
    m_playlistsActive = false;
    {
        std::lock_guard lock(m_lock);
        m_dvarListInternal.clear();
        m_dvarDefaults.clear();
        m_knownNames.clear();
        // A new object rather than a reset value: a job still running for the last server holds
        // the old one, so what it finds out cannot be taken for a trait of the new server.
        m_packingSupport = std::make_shared<std::atomic<PackingSupport>>(PackingSupport::Unknown);
    }
    m_firstCommandOnlyTold = false;
    // Called for its side effect: on the main thread it rereads the preference, which later runs
    // on a worker then use.
    packingEnabled();
    clearCommandHistory();
    m_console.clear();
}

// Derives both kind flags from the cache. Without a cached sv_ranked the server counts as ranked;
// with one, "2" and "4" mean ranked and other values do not.
void CoDServer::learnKind()
{
    m_isRanked = true;
    if (const auto ranked = dvarValue("sv_ranked"))
        m_isRanked = *ranked == "2" || *ranked == "4";
    if (const auto playlists = dvarValue("playlist_enabled"))
        m_playlistsActive = *playlists == "1";
    // Told after both flags are set, so a listener does not see one new and one old.
    m_kindChanges.notify();
}

// learnKind needs sv_ranked and playlist_enabled out of these. An unknown or unreadable one does
// not fail attach, whereas a missing required dvar ends connectToHost with an alert.
const std::vector<std::string> &CoDServer::attachDvars()
{
    static const std::vector<std::string> names{"rcon_password", "sv_ranked", "playlist_enabled", "sv_hostname"};
    return names;
}

// Connects without a dump, a handshake or alerts of its own: the first failure is returned to the
// caller. It is made for a worker thread, so each change of connection state goes through onMain.
RConReply CoDServer::attach(const std::string &host, std::int64_t port, const std::string &password)
{
    // On the main thread, where the connection's state lives.
    onMain([this] { forgetServer(); });

    // Looked up here, off the main thread, as at every connection attempt.
    const ResolvedHost resolved = m_resolve(host);
    if (!resolved.ok())
        return {RConResultError, resolved.error};

    const std::vector<std::string> &names = attachDvars();
    // Holds the first failed reply. The entries capture this local by reference, which works
    // because exchangePacked finishes each entry before it returns.
    std::optional<RConReply> failure;
    std::vector<PackedEntry> entries;
    for (const auto &name : names)
        entries.push_back({name, name, false, {}, ResendClass::Read, packedKindOf(name) == PackedKind::Query,
                           [this, &failure, name](const RConReply &reply) {
                               if (reply.code != RConResultSuccess) {
                                   if (!failure)
                                       failure = reply;
                                   return;
                               }
                               storeQueryReply(name, reply);
                           }});
    const Endpoint to{resolved.address, port, password};
    // The endpoint is fixed to the new server, as the members still name the last one until the
    // block below. The run stops before the next request once a reply has failed.
    exchangePacked(entries, false, [&](std::size_t) { return !failure; }, 0, &to);
    if (failure)
        return *failure;

    // The endpoint, the connected flag and the kind change in one piece of main thread work, so
    // the main thread does not see a half attached server.
    onMain([&] {
        {
            std::lock_guard lock(m_lock);
            m_host = host;
            m_address = resolved.address;
            m_port = port;
            m_password = password;
        }
        m_isConnected = true;
        learnKind();
    });
    return {RConResultSuccess, {}};
}

// Walks the dump once. Each line is offered to the cache through addDvarLine and is also classed
// as an entry, the total or the end line.
CoDServer::DumpReading CoDServer::readDump(const std::string &dump)
{
    DumpReading reading;
    std::size_t dvarLines = 0;
    std::optional<std::size_t> total;
    bool ended = false;
    std::string_view rest(dump);
    while (!rest.empty()) {
        // The last line may lack its line feed: find then gives npos, which is cut down to the
        // size, and the second min keeps remove_prefix within the text.
        const auto end = std::min(rest.find('\n'), rest.size());
        const std::string line(rest.substr(0, end));
        rest.remove_prefix(std::min(end + 1, rest.size()));
        if (line.empty())
            continue;
        addDvarLine(line);
        if (auto name = dumpEntryName(line)) {
            // Counts entry lines and not distinct names, to be compared with the server's own
            // total.
            ++dvarLines;
            reading.listed.insert(std::move(*name));
        } else if (const auto count = dumpTotal(line)) {
            total = count;
        } else if (line.find("END DVAR DUMP") != std::string::npos) {
            ended = true;
        }
    }
    // With three entries, "3 total dvars" and the end line the dump is complete. If one entry was
    // lost, 2 differs from 3 and absent dvars are queried instead of being taken as unknown.
    // Without a total line the comparison is false.
    reading.complete = ended && total == dvarLines;
    // A bare name learned here is later classed as a query that may be sent again, also when its
    // value could not be cached.
    learnDvarNames(reading.listed);
    return reading;
}

// Gives one outcome for each name, in the same order, or none at all if an exchange failed.
std::optional<std::vector<CoDServer::Query>> CoDServer::resolveMissing(const std::vector<std::string> &names,
                                                                       const DumpReading &dump,
                                                                       const std::string &password)
{
    // Asking costs a request; a complete dump already answered.
    std::vector<Query> outcomes(names.size(), Query::Unknown);
    std::vector<std::string> asked;
    std::vector<std::size_t> askedAt;
    // A dvar the dump listed but whose value did not parse is still asked for. With names a, b and
    // c and a complete dump that lists only b, one query goes out, askedAt is {1}, and a and c
    // stay Unknown.
    for (std::size_t i = 0; i < names.size(); ++i)
        if (!dump.complete || dump.listed.count(names[i])) {
            asked.push_back(names[i]);
            askedAt.push_back(i);
        }
    const auto answers = queryPacked(asked, password);
    if (!answers)
        return std::nullopt;
    for (std::size_t k = 0; k < asked.size(); ++k)
        outcomes[askedAt[k]] = (*answers)[k];
    return outcomes;
}

// Sends the names as packed reads and stores each reply. A failure shows one alert, clears the
// history and gives no result; the caller still has to end the attempt.
std::optional<std::vector<CoDServer::Query>> CoDServer::queryPacked(const std::vector<std::string> &names,
                                                                    const std::string &password)
{
    if (names.empty())
        return std::vector<Query>{};
    std::vector<Query> outcomes(names.size(), Query::Failed);
    bool failed = false;
    std::vector<PackedEntry> entries;
    for (std::size_t i = 0; i < names.size(); ++i)
        entries.push_back({names[i], names[i], false, {}, ResendClass::Read, packedKindOf(names[i]) == PackedKind::Query,
                           [this, &outcomes, &failed, &names, i](const RConReply &reply) {
                               // One failed request can fail several entries, and those after the
                               // first are passed over so that the alert appears once.
                               if (failed)
                                   return;
                               if (reply.code != RConResultSuccess) {
                                   // One alert for the attempt, as a single query's.
                                   failed = true;
                                   m_alerts.showAlert("Command Send Error", reply.text);
                                   setConnectFailed();
                                   return;
                               }
                               outcomes[i] = storeQueryReply(names[i], reply);
                           }});
    // The password comes from the caller, so the queries of one attempt use the same one even if
    // the stored password changes.
    Endpoint to = endpoint();
    to.password = password;
    exchangePacked(entries, false, [&](std::size_t) { return !failed; }, 0, &to);
    if (failed)
        return std::nullopt;
    return outcomes;
}

bool CoDServer::checkCatalogDvars(const CatalogDvars &dvars, const DumpReading &dump, const std::string &password)
{
    // Without a known g_gametype no gametype matches below, so unknown dvars of the gametypes are
    // queried but not reported.
    std::optional<std::string> playing = dvarValue("g_gametype");
    if (playing)
        playing = stringByStrippingColorCodes(*playing); // compared with the catalog's names
    // The settings of a gametype that is not running are expected to be
    // missing: the editors show them as not set. Reported names go first so
    // that a dvar shared with such a gametype is still reported.
    std::set<std::string> checked;
    std::vector<std::string> missing;
    std::vector<bool> reported;
    const auto collect = [&](const std::vector<std::string> &names, bool report) {
        for (const auto &name : names) {
            // The first list that brings a name decides whether it is reported. A dvar shared by
            // the running "tdm" and another gametype is collected under "tdm" with true, and the
            // second time insert fails and it is skipped.
            if (!checked.insert(name).second || cacheHolds(name))
                continue;
            missing.push_back(name);
            reported.push_back(report);
        }
    };
    collect(dvars.settings, true);
    for (const auto &[gametype, names] : dvars.gametypes)
        if (playing == gametype)
            collect(names, true);
    for (const auto &[gametype, names] : dvars.gametypes)
        if (playing != gametype)
            collect(names, false);
    // All of them in as few requests as fit.
    const auto outcomes = resolveMissing(missing, dump, password);
    if (!outcomes)
        return false;
    std::vector<std::string> unknown;
    // Only what the server does not know is reported; a reply that could not be read is passed
    // over here.
    for (std::size_t i = 0; i < missing.size(); ++i)
        if ((*outcomes)[i] == Query::Unknown && reported[i])
            unknown.push_back(missing[i]);
    reportUnknownDvars(unknown);
    return true;
}

void CoDServer::usePreferences(Preferences &preferences)
{
    // Kept as a pointer, so the preferences must outlive their use here.
    m_preferences = &preferences;
    // The program registers the same default from its list of preferences;
    // a connection used without that list (the tests, the benchmarks) packs too.
    preferences.registerDefaults({{kPackCommandsKey, true}});
}

void CoDServer::reportUnknownDvars(const std::vector<std::string> &names)
{
    if (names.empty())
        return;
    // The choice is kept per server, one "host:port" a line.
    const std::string server = m_host + ":" + std::to_string(m_port);
    std::string silenced = m_preferences ? m_preferences->stringValue(kUnknownDvarsSilencedKey) : std::string();
    // The line feeds around both texts make this match whole lines, so a stored "host:28960" does
    // not silence "host:2896".
    if (("\n" + silenced + "\n").find("\n" + server + "\n") != std::string::npos)
        return;

    std::string text;
    std::string details;
    if (names.size() == 1) {
        text = "The dvar '" + names.front() + "' was not recognized by the server";
    } else {
        text = std::to_string(names.size()) + " dvars were not recognized by the server: ";
        const std::size_t shown = std::min(names.size(), kUnknownNamesShown);
        // Three names read 'a', 'b' and 'c'. Seven show the first five with commas between them,
        // followed by " and 2 more", so the word "and" comes once either way.
        for (std::size_t i = 0; i < shown; ++i) {
            if (i > 0)
                text += i + 1 == shown && shown == names.size() ? " and " : ", ";
            text += "'" + names[i] + "'";
        }
        if (shown < names.size())
            text += " and " + std::to_string(names.size() - shown) + " more";
        for (const auto &name : names)
            details += name + "\n";
    }
    // Without preferences the choice could not be kept, so the box is not offered.
    if (!m_preferences) {
        m_alerts.showDetailedAlert("Unknown dvar", text, details);
        return;
    }
    if (m_alerts.showDetailedAlertWithCheckBox("Unknown dvar", text, details, "Don't warn again for this server")) {
        // Lines are joined without a trailing line feed, so the first entry gets no separator.
        if (!silenced.empty())
            silenced += "\n";
        m_preferences->setString(kUnknownDvarsSilencedKey, silenced + server);
    }
}

// The failed exchange has shown its alert and cleared the history.
void CoDServer::failAttempt() { m_isConnected = false; }

// Keeps the cached dvars, the history and the endpoint, which the next attempt clears or replaces.
// The new number cuts off replies that are still on their way.
void CoDServer::disconnect()
{
    m_isConnected = false;
    ++m_connectionNumber;
    setAnswering(std::nullopt);
}

void CoDServer::setConnectFailed() { clearCommandHistory(); }

bool CoDServer::isConnected() const { return m_isConnected; }
bool CoDServer::isRanked() const { return m_isRanked; }
bool CoDServer::playlistsActive() const { return m_playlistsActive; }
const std::string &CoDServer::host() const { return m_host; }
// Returns a copy, because attach may replace the address from its own run while another thread
// reads it.
std::string CoDServer::address() const
{
    std::lock_guard lock(m_lock);
    return m_address;
}
std::int64_t CoDServer::port() const { return m_port; }

void CoDServer::addDvarLine(const std::string &line)
{
    // An empty value is a value: the server holds the dvar.
    if (const auto dvar = parseDvarLine(line))
        storeDvar(dvar->first, dvar->second);
}

// True means that the value was fetched just now. False also covers a dvar the cache already
// holds, so it must not be read as "unknown to the server".
bool CoDServer::verifyDvar(const std::string &name, const std::string &password)
{
    // Nothing goes out while not connected, not even to the last server.
    if (cacheHolds(name) || !m_isConnected)
        return false;
    const Query outcome = queryDvar(name, password);
    if (outcome == Query::Unknown)
        reportUnknownDvars({name});
    return outcome == Query::Stored;
}

// Sends one query with the given password. A failed exchange shows an alert and clears the
// history; an unknown dvar is left for the caller to report.
CoDServer::Query CoDServer::queryDvar(const std::string &name, const std::string &password)
{
    Endpoint to = endpoint();
    to.password = password;
    const RConReply reply = exchange(to, name, ResendClass::Read);
    if (reply.code != RConResultSuccess) {
        m_alerts.showAlert("Command Send Error", reply.text);
        setConnectFailed();
        return Query::Failed;
    }
    return storeQueryReply(name, commandOutcome(name, reply));
}

// Turns a reply into an outcome and fills the cache. The callers deal with failed exchanges first,
// so a refusal here means that the server does not know the name.
CoDServer::Query CoDServer::storeQueryReply(const std::string &name, const RConReply &reply)
{
    if (reply.refused)
        return Query::Unknown;
    // The name, the current value and the default, each quoted; a latched
    // value makes a fourth and the reply is not trusted.
    const auto quoted = quotedStrings(reply.text);
    // Three or more quoted strings show that the dvar exists, so its name is learned even if the
    // value is then found unreadable.
    if (quoted.size() >= 3)
        learnDvarNames({name});
    const auto queried = queriedDvar(reply.text);
    if (!queried)
        return Query::Unreadable;
    storeDvar(name, queried->value);
    {
        std::lock_guard lock(m_lock);
        // Defaults come from queries alone; a dump line carries just the current value, so a dvar
        // known from the dump has no default here.
        m_dvarDefaults[name] = queried->defaultValue;
    }
    return Query::Stored;
}

// Refusals come back as error replies before anything is shown or sent. The cache changes only in
// afterSet, once the server has accepted the value.
RConReply CoDServer::setDvar(const std::string &name, const std::string &value)
{
    if (!m_isConnected)
        return {RConResultError, kNotConnectedText};
    if (auto reason = setRefusalReason(name, value))
        return {RConResultError, std::move(*reason)};
    const std::string command = setCommandText(name, value);
    // The console shows every command, but not a new password in the clear.
    // Nor can the history stepper recall it. The engine takes the name in
    // any case.
    const bool password = sameName(name, kPasswordDvar);
    const std::string echo = password ? "setadmindvar " + name + " \"********\"" : command;
    return exchangeFromConsole(command, echo, !password, "\n", ResendClass::Change, afterSet(name, value));
}

// Builds the step that follows a set. It copies the name and value because it runs after the reply
// has come.
std::function<void(const RConReply &)> CoDServer::afterSet(const std::string &name, const std::string &value)
{
    return [this, name, value](const RConReply &reply) {
        if (!reply.ok())
            return;
        const bool password = sameName(name, kPasswordDvar);
        if (password) {
            std::lock_guard lock(m_lock);
            // Requests take the password from endpoint() as they go out, so the next one already
            // carries the new password.
            m_password = withoutEndQuotes(value);
        }
        // A set does not add a dvar to the cache, it only refreshes one already there.
        if (!cacheHolds(name))
            return;
        storeDvar(name, value);
        if (password)
            m_passwordChanges.notify(value);
    };
}

// Gives one reply for each assignment in the given order, refused ones included. If afterRequest
// stops the run, the result is cut after the last settled assignment.
std::vector<RConReply> CoDServer::setDvars(const std::vector<std::pair<std::string, std::string>> &assignments,
                                           const PackedProgress &afterRequest)
{
    std::vector<RConReply> replies(assignments.size(), RConReply{RConResultError, kNotConnectedText});
    if (!m_isConnected)
        return replies;
    std::vector<PackedEntry> entries;
    std::vector<std::size_t> assignmentOf; // entry -> assignment
    std::size_t passwordBytes = 0;
    for (std::size_t i = 0; i < assignments.size(); ++i) {
        const auto &[name, value] = assignments[i];
        if (auto reason = setRefusalReason(name, value)) {
            replies[i] = {RConResultError, std::move(*reason)};
            continue;
        }
        // As setDvar: a new password is neither shown nor recalled, and
        // every request after its set goes out with it.
        const bool password = sameName(name, kPasswordDvar);
        const std::string command = setCommandText(name, value);
        // Requests after the password set carry the new password, so the longest one counts when
        // working out how many commands fit in a request.
        if (password)
            passwordBytes = std::max(passwordBytes, wireBytes(withoutEndQuotes(value)));
        // A password set does not share its request, so that the sets after it leave in a later
        // request with the new password.
        entries.push_back({command, password ? "setadmindvar " + name + " \"********\"" : command, !password, "\n",
                           ResendClass::Change, !password, afterSet(name, value)});
        assignmentOf.push_back(i);
    }
    // Everything up to the next set to send is settled: refused ones are never sent.
    const auto settled = [&](std::size_t sent) {
        return sent < assignmentOf.size() ? assignmentOf[sent] : assignments.size();
    };
    const auto sent = exchangePacked(entries, true,
                                     [&](std::size_t done) { return !afterRequest || afterRequest(settled(done)); },
                                     passwordBytes);
    for (std::size_t k = 0; k < sent.size(); ++k)
        replies[assignmentOf[k]] = sent[k];
    // In that example, a run stopped after one entry leaves two replies: the one received and the
    // refusal.
    if (sent.size() < entries.size())
        replies.resize(settled(sent.size()));
    return replies;
}

// Refreshes the cache silently: failures appear in the returned replies, with no alert, and
// nothing is written to the console.
std::vector<RConReply> CoDServer::queryDvars(const std::vector<std::string> &names)
{
    if (!m_isConnected)
        return std::vector<RConReply>(names.size(), RConReply{RConResultError, kNotConnectedText});
    std::vector<PackedEntry> entries;
    for (const auto &name : names)
        entries.push_back({name, name, false, {}, ResendClass::Read, packedKindOf(name) == PackedKind::Query,
                           [this, name](const RConReply &reply) {
                               if (reply.code == RConResultSuccess)
                                   storeQueryReply(name, reply);
                           }});
    return exchangePacked(entries, false, {});
}

std::vector<RConReply> CoDServer::sendCommands(const std::vector<std::string> &commands)
{
    if (!m_isConnected)
        return std::vector<RConReply>(commands.size(), RConReply{RConResultError, kNotConnectedText});
    std::vector<PackedEntry> entries;
    for (const auto &command : commands)
        entries.push_back({command, command, true, {}, resendClassFor(command), true, {}});
    return exchangePacked(entries, true, {});
}

// done gets one reply for each command. It is called at once when there is no worker or no
// connection, otherwise later on the main thread, and not at all if this object has gone by then.
void CoDServer::sendCommandsInBackground(const std::vector<std::string> &commands,
                                         std::function<void(const std::vector<RConReply> &)> done)
{
    if (!m_background || !m_isConnected) {
        done(sendCommands(commands));
        return;
    }
    auto entries = std::make_shared<std::vector<PackedEntry>>();
    for (const auto &command : commands) {
        // Recorded when sent, so the history follows the order of typing; the entries below say
        // not to record, or finishPacked would add each command again.
        m_console.addToHistory(command);
        entries->push_back({command, command, false, {}, resendClassFor(command), true, {}});
    }
    // The job keeps nothing of ours but copies: we may be gone when it ends.
    PackedRun run = packedRun(*entries, m_exchange, endpoint());
    // this travels along but may only be used after alive has been locked, and that happens on the
    // main thread.
    m_background->runInBackground([run = std::move(run), support = packingSupport(), entries,
                                   connection = m_connectionNumber, alive = std::weak_ptr<int>(m_alive),
                                   &scheduler = m_scheduler, this, done = std::move(done)]() mutable {
        auto replies = runPacked(run, *support);
        scheduler.postDelayed(std::chrono::milliseconds(0), [alive, this, entries, connection,
                                                             replies = std::move(replies), done = std::move(done)] {
            if (!alive.lock())
                return;
            // The caller still gets its replies, as errors, but the console and the answering
            // state of the new connection stay untouched.
            if (connection != m_connectionNumber) {
                done(std::vector<RConReply>(
                    entries->size(), RConReply{RConResultError, "The connection the command went out on has ended."}));
                return;
            }
            // The job bypasses exchange(), so the answering state is updated here, and the last
            // reply tells how things stand now.
            if (!replies.empty())
                noteAnswer(replies.back());
            finishPacked(*entries, true, 0, entries->size(), replies);
            done(replies);
        });
    });
}

// Describes a run that can outlive the entries: the commands and the flags are copied, and the
// send function holds the endpoint by value.
PackedRun CoDServer::packedRun(const std::vector<PackedEntry> &entries, RConExchange exchange, Endpoint to) const
{
    PackedRun run;
    for (const auto &entry : entries)
        run.commands.push_back(entry.command);
    run.passwordBytes = wireBytes(to.password);
    run.packing = packingEnabled();
    std::vector<ResendClass> resend;
    std::vector<bool> share;
    for (const auto &entry : entries) {
        resend.push_back(entry.resend);
        share.push_back(entry.mayShare);
    }
    run.resendOf = [resend](std::size_t i) { return resend[i]; };
    run.mayShare = [share](std::size_t i) { return share[i]; };
    run.send = [exchange = std::move(exchange), to](const std::string &request, ResendClass resendClass) {
        return exchange(to.host, to.port, to.password, request, resendClass);
    };
    return run;
}

// Sends the entries in as few requests as allowed and finishes each request's entries before the
// next goes out. A fixed endpoint serves attempts whose server or password is not the stored one.
std::vector<RConReply> CoDServer::exchangePacked(const std::vector<PackedEntry> &entries, bool console,
                                                 const PackedProgress &afterRequest, std::size_t extraPasswordBytes,
                                                 const Endpoint *fixed)
{
    PackedRun run = packedRun(entries, m_exchange, fixed ? *fixed : endpoint());
    run.passwordBytes = std::max(run.passwordBytes, extraPasswordBytes);
    // Each request goes out with the password as it is then (a set of it
    // changes it) and tells whether the server answers.
    run.send = [this, fixed](const std::string &request, ResendClass resend) {
        return exchange(fixed ? *fixed : endpoint(), request, resend);
    };
    run.afterRequest = [&](std::size_t first, std::size_t count, const std::vector<RConReply> &replies) {
        // onMain waits, so a new password or a failure flag set by an entry already counts when
        // afterRequest is asked and the next request is sent.
        onMain([&] { finishPacked(entries, console, first, count, replies); });
        return !afterRequest || afterRequest(first + count);
    };
    return runPacked(run, *packingSupport());
}

// The caller shares ownership, so the object stays valid for a running job after forgetServer has
// put a new one in its place.
std::shared_ptr<std::atomic<PackingSupport>> CoDServer::packingSupport() const
{
    std::lock_guard lock(m_lock);
    return m_packingSupport;
}

void CoDServer::finishPacked(const std::vector<PackedEntry> &entries, bool console, std::size_t first,
                             std::size_t count, const std::vector<RConReply> &replies)
{
    // Bounded by the replies as well, since a run may have brought back fewer than there are
    // entries.
    for (std::size_t k = first; k < first + count && k < replies.size(); ++k) {
        const PackedEntry &entry = entries[k];
        if (console) {
            if (entry.record)
                m_console.addToHistory(entry.command);
            // The echo is shown and not the command, which keeps a new password masked.
            m_console.append({"] " + entry.echo + "\n", replies[k].text + entry.replyEnd});
        }
        if (entry.finish)
            entry.finish(replies[k]);
    }
    notePackingSupport();
}

// The preferences are read on the main thread only; a worker's run keeps
// the choice as it was last read there.
bool CoDServer::packingEnabled() const
{
    if (m_preferences && m_scheduler.isMainThread())
        m_packingPreference = m_preferences->boolValue(kPackCommandsKey);
    return m_packingPreference;
}

void CoDServer::notePackingSupport()
{
    // Told once for each connection, as forgetServer clears the flag; the state itself is found
    // during a packed run.
    if (m_firstCommandOnlyTold || *packingSupport() != PackingSupport::FirstCommandOnly)
        return;
    m_firstCommandOnlyTold = true;
    m_statusNotices.notify(kFirstCommandOnlyText);
}

// Forces a fresh query. The value is erased first because verifyDvar does nothing for a cached
// dvar, so after a failed query the dvar is missing from the cache.
void CoDServer::updateDvarFromServer(const std::string &name)
{
    if (!m_isConnected)
        return;
    const std::string password = endpoint().password;
    {
        std::lock_guard lock(m_lock);
        m_dvarListInternal.erase(name);
        m_dvarDefaults.erase(name);
    }
    verifyDvar(name, password);
}

std::map<std::string, std::string> CoDServer::dvarList() const
{
    std::lock_guard lock(m_lock);
    return {m_dvarListInternal.begin(), m_dvarListInternal.end()};
}

RConReply CoDServer::sendCommand(const std::string &command)
{
    if (!m_isConnected)
        return {RConResultError, kNotConnectedText};
    return exchangeFromConsole(command, command, true, {}, resendClassFor(command));
}

// The way of a single command from either kind of thread: the history before sending, so that a
// failed command can be recalled too, then the console and finish after the reply.
RConReply CoDServer::exchangeFromConsole(const std::string &command, const std::string &echo, bool record,
                                         const std::string &replyEnd, ResendClass resend,
                                         const std::function<void(const RConReply &)> &finish)
{
    if (record)
        onMain([&] { m_console.addToHistory(command); });
    // The exchange runs on the calling thread; only the work around it moves to the main thread.
    const RConReply reply = commandOutcome(command, exchange(endpoint(), command, resend));
    onMain([&] {
        m_console.append({"] " + echo + "\n", reply.text + replyEnd});
        if (finish)
            finish(reply);
    });
    return reply;
}

// The single command form of sendCommandsInBackground, with the same rules for when and whether
// done is called.
void CoDServer::sendCommandInBackground(const std::string &command, std::function<void(const RConReply &)> done)
{
    if (!m_background || !m_isConnected) {
        done(sendCommand(command));
        return;
    }
    m_console.addToHistory(command);
    // The job keeps nothing of ours but copies: we may be gone when it ends.
    m_background->runInBackground([exchange = m_exchange, to = endpoint(), command, resend = resendClassFor(command),
                                   connection = m_connectionNumber, alive = std::weak_ptr<int>(m_alive),
                                   &scheduler = m_scheduler, this, done = std::move(done)]() mutable {
        RConReply reply = commandOutcome(command, exchange(to.host, to.port, to.password, command, resend));
        scheduler.postDelayed(std::chrono::milliseconds(0), [alive, this, command, connection,
                                                             reply = std::move(reply), done = std::move(done)] {
            if (!alive.lock())
                return;
            if (connection != m_connectionNumber) {
                done({RConResultError, "The connection the command went out on has ended."});
                return;
            }
            // Checked against the connection number first, so a late timeout from the last server
            // does not mark the new one as silent.
            noteAnswer(reply);
            m_console.append({"] " + command + "\n", reply.text});
            done(reply);
        });
    });
}

RConReply CoDServer::exchange(const Endpoint &to, const std::string &command, ResendClass resend)
{
    RConReply reply = m_exchange(to.host, to.port, to.password, command, resend);
    noteAnswer(reply);
    return reply;
}

// Sorts a reply into silence, an answer or neither. A refused port shares its code with other
// errors, so its text tells it apart.
void CoDServer::noteAnswer(const RConReply &reply)
{
    // No reply in time, or the host refused the port (no server listens).
    const bool silent = reply.code == RConResultTimedOut ||
                        (reply.code == RConResultError &&
                         reply.text.find(DatagramPacket::kPortRefusedText) != std::string::npos);
    if (silent) {
        // Only the first silence sets the time. After timeouts at 10:00 and 10:05 the server still
        // counts as silent since 10:00.
        if (isAnswering())
            setAnswering(std::chrono::system_clock::now());
        return;
    }
    // Any datagram back, even a refusal, is an answer. Another failure
    // tells nothing: nothing may have gone out (the program closing, a
    // request too long to send).
    if (reply.code != RConResultError)
        setAnswering(std::nullopt);
}

void CoDServer::setAnswering(std::optional<std::chrono::system_clock::time_point> since)
{
    {
        std::lock_guard lock(m_lock);
        // Only a switch between answering and silent goes on from here, so repeated replies of one
        // kind do not notify again.
        if (m_notAnsweringSince.has_value() == since.has_value())
            return;
        m_notAnsweringSince = since;
    }
    // The lock is released before listeners are told, since they may ask isAnswering, which takes
    // it too.
    if (m_scheduler.isMainThread()) {
        m_answeringChanges.notify();
        return;
    }
    // A worker posts the notice and does not wait for it; the object may be gone when it runs,
    // hence the check.
    m_scheduler.postDelayed(std::chrono::milliseconds(0), [alive = std::weak_ptr<int>(m_alive), this] {
        if (alive.lock())
            m_answeringChanges.notify();
    });
}

bool CoDServer::isAnswering() const { return !notAnsweringSince().has_value(); }

std::optional<std::chrono::system_clock::time_point> CoDServer::notAnsweringSince() const
{
    std::lock_guard lock(m_lock);
    return m_notAnsweringSince;
}

// The stepper keeps its upper bound; the console controller copes.
void CoDServer::clearCommandHistory() { m_console.clearHistory(); }

// Changes only what is held here and sends nothing. "1" makes the playlists active, other text
// does not.
void CoDServer::applyPlaylistShortcut(const std::string &rest)
{
    storeDvar("playlist_enabled", rest);
    m_playlistsActive = rest == "1";
    m_kindChanges.notify();
}

const std::vector<std::string> &CoDServer::commandHistory() const { return m_console.history(); }
// Points just past the newest command, where stepping back through the history begins.
std::uint64_t CoDServer::commandHistoryCursor() const { return m_console.history().size(); }

// Copies all three under one lock, so a request does not go to one server with the password of
// another.
CoDServer::Endpoint CoDServer::endpoint() const
{
    std::lock_guard lock(m_lock);
    return {m_address, m_port, m_password};
}

// A dvar with an empty value counts as held.
bool CoDServer::cacheHolds(const std::string &name) const { return dvarValue(name).has_value(); }

// A bare name of a dvar the server told of queries it; typed with a value it
// sets it, like any other command that changes something.
ResendClass CoDServer::resendClassFor(const std::string &command) const
{
    return resendClassOf(command, [this](std::string_view word) { return knowsDvar(word); });
}

bool CoDServer::knowsDvar(std::string_view name) const
{
    std::lock_guard lock(m_lock);
    return m_knownNames.count(std::string(name)) > 0;
}

// Names only add up during a connection; forgetServer empties the set.
void CoDServer::learnDvarNames(const std::set<std::string> &names)
{
    std::lock_guard lock(m_lock);
    m_knownNames.insert(names.begin(), names.end());
}

// None means that the cache lacks the dvar, an empty string that its value is empty. The copy
// stays valid when another thread stores a new value.
std::optional<std::string> CoDServer::dvarValue(const std::string &name) const
{
    std::lock_guard lock(m_lock);
    auto it = m_dvarListInternal.find(name);
    return it == m_dvarListInternal.end() ? std::nullopt : std::optional<std::string>(it->second);
}

std::optional<std::string> CoDServer::dvarDefault(const std::string &name) const
{
    std::lock_guard lock(m_lock);
    auto it = m_dvarDefaults.find(name);
    return it == m_dvarDefaults.end() ? std::nullopt : std::optional<std::string>(it->second);
}

void CoDServer::storeDvar(const std::string &name, const std::string &value)
{
    std::lock_guard lock(m_lock);
    m_dvarListInternal[name] = value;
}

// Waits until the work is done, which is why callers may capture locals by reference. They must
// not hold m_lock, as much of this work takes it.
void CoDServer::onMain(const std::function<void()> &work) { m_scheduler.runOnMainAndWait(work); }

} // namespace vx
