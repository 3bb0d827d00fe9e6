/*
 * Carries changes to the records in two directions: into a store, and into JSON text that can be
 * read back and applied later. A RecordsWrite is a variant, visited by ToJson for its journal line
 * and by Apply for the store calls it stands for. RecordsJournal keeps one change per line in a
 * file, in the order appended, and load() gives them back in that order. Ban lists have a
 * separate, more compact form, with rows read by position. Writer and reader of each form must
 * agree on keys and positions, as nothing but the parsing checks them.
 */
#include "records/RecordsWrite.h"

#include "platform/AtomicSave.h"
#include "platform/ReadFile.h"
#include "records/RecordsStore.h"
#include "records/ServerIdentity.h"

#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace vx {

namespace {

using nlohmann::json;

// Ids are not kept: a ban set while the records were away gets its own
// when written.
json actionJson(const ActionRecord &a)
{
    // actionFrom() reads these same keys and requires each of them except "scope"; a renamed key
    // would make journals already on disk unreadable.
    return {{"at", a.at},         {"login", a.login}, {"server", a.server},
            {"what", a.what},     {"guid", a.guid},   {"name", a.name},
            {"reason", a.reason}, {"duration", a.durationSeconds}, {"result", a.result}, {"scope", a.scope}};
}

// A ban's scope; a journal or list from before scopes holds none.
BanScope scopeFrom(const json &j)
{
    // A word that is not a known scope also becomes ThisServer, so unclear text cannot widen a ban
    // to every server.
    return j.is_string() ? banScopeFromText(j.get<std::string>()).value_or(BanScope::ThisServer)
                         : BanScope::ThisServer;
}

// at() and get() throw when a key is missing or has the wrong type. parse() catches that and gives
// up the whole line, so no half-filled action comes out.
ActionRecord actionFrom(const json &j)
{
    ActionRecord a;
    a.at = j.at("at").get<RecordTime>();
    a.login = j.at("login").get<std::string>();
    a.server = j.at("server").get<std::string>();
    a.what = j.at("what").get<std::string>();
    a.guid = j.at("guid").get<std::string>();
    a.name = j.at("name").get<std::string>();
    a.reason = j.at("reason").get<std::string>();
    a.durationSeconds = j.at("duration").get<std::int64_t>();
    a.result = j.at("result").get<std::string>();
    // Lines without a scope are accepted and get an empty one.
    a.scope = j.value("scope", std::string());
    return a;
}

// std::visit needs an overload for each kind of write, so a new kind fails to compile until it is
// added here and in Apply. Its branch in RecordsJournal::parse() is not checked that way and must
// be added by hand.
struct ToJson {
    json operator()(const RefreshWrite &w) const
    {
        // Each player becomes [guid, name, address], and parse() takes them by those positions. A
        // refresh with nobody on the server is written as [].
        json players = json::array();
        for (const PlayerSighting &p : w.players)
            players.push_back({p.guid, p.name, p.address});
        return {{"kind", "refresh"}, {"server", w.server}, {"now", w.now}, {"players", players}};
    }
    json operator()(const ActionWrite &w) const { return {{"kind", "action"}, {"action", actionJson(w.action)}}; }
    json operator()(const BanWrite &w) const
    {
        // A ban without an end is written with "expires" as null rather than left out, since
        // parse() requires the key to be there.
        const ConsoleBan &b = w.ban;
        return {{"kind", "ban"},       {"server", b.server}, {"guid", b.guid},   {"name", b.name},
                {"reason", b.reason},  {"by", b.setBy},      {"at", b.setAt},
                {"expires", b.expiresAt ? json(*b.expiresAt) : json(nullptr)}, {"scope", banScopeText(b.scope)}};
    }
    json operator()(const ServerReadWrite &w) const
    {
        const ServerReadRecord &r = w.read;
        return {{"kind", "read"},      {"server", r.server},  {"at", r.at},           {"answering", r.answering},
                {"state", r.state},    {"players", r.players}, {"bots", r.bots},      {"max", r.maxPlayers},
                {"map", r.map},        {"gametype", r.gametype},
                {"ms", r.replyMilliseconds ? json(*r.replyMilliseconds) : json(nullptr)}};
    }
    json operator()(const LiftWrite &w) const
    {
        // The ban is named by its id in the store, and the action to log travels along, so both
        // parts of the lift can be done from one line.
        return {{"kind", "lift"}, {"id", w.id}, {"by", w.by}, {"now", w.now}, {"action", actionJson(w.action)}};
    }
};

struct Apply {
    RecordsStore &store;

    RecordsResult operator()(const RefreshWrite &w) const { return store.recordRefresh(w.server, w.players, w.now); }
    RecordsResult operator()(const ActionWrite &w) const { return store.recordAction(w.action); }
    RecordsResult operator()(const BanWrite &w) const
    {
        // A ban for every server has to be compared with the bans of all servers, hence the empty
        // name. The time asked about is when the ban was set, not the present, so a ban applied
        // late is judged by its own moment.
        const ConsoleBan &ban = w.ban;
        const std::vector<ConsoleBan> inForce =
            store.activeBans(ban.scope == BanScope::EveryServer ? std::string() : ban.server, ban.setAt);
        // A failed read can look like an empty list. Going on would add the new ban beside earlier
        // ones it should replace.
        if (RecordsResult read = store.lastResult(); !read.ok)
            return read;
        // Earlier bans are lifted before the new one is added, in the name of whoever set it. A
        // lift that fails for another reason than being lifted already ends the write, and the new
        // ban is not added.
        for (const ConsoleBan &earlier : inForce)
            if (banReplaces(ban, earlier))
                // Gone since it was read (another console lifted it, or it
                // ran out): the new ban still goes in.
                if (RecordsResult lifted = store.liftBan(earlier.id, ban.setBy, ban.setAt);
                    !lifted.ok && lifted.error != RecordsStore::kBanLiftedAlready)
                    return lifted;
        // addBan() writes the new id into its argument, and the write is const here, so a copy
        // takes it.
        ConsoleBan added = ban;
        return store.addBan(added);
    }
    RecordsResult operator()(const LiftWrite &w) const
    {
        // The action is logged only when this call lifted the ban. If another console was first,
        // the failure goes back and no second lift enters the log.
        RecordsResult lifted = store.liftBan(w.id, w.by, w.now);
        return lifted.ok ? store.recordAction(w.action) : lifted;
    }
    RecordsResult operator()(const ServerReadWrite &w) const { return store.recordServerRead(w.read); }
};

RecordsResult systemFailure(const std::string &what)
{
    return RecordsResult::failure(what + ": " + std::strerror(errno));
}

} // namespace

// Gives one object with a key per server and rows of the form [id, guid, name, reason, set by, set
// at, expires or null, scope]. The server is not repeated in the row. New fields can only go at
// the end, because banListsFromText() reads by position.
std::string banListsText(const BanLists &lists)
{
    json all = json::object();
    for (const auto &[server, bans] : lists) {
        json rows = json::array();
        for (const ConsoleBan &b : bans)
            rows.push_back({b.id, b.guid, b.name, b.reason, b.setBy, b.setAt,
                            b.expiresAt ? json(*b.expiresAt) : json(nullptr), banScopeText(b.scope)});
        all[server] = rows;
    }
    // By default dump() throws on text that is not valid UTF-8; with `replace` the bad bytes
    // become replacement characters and the rest is kept.
    return all.dump(-1, ' ', false, json::error_handler_t::replace);
}

// All or nothing: one malformed row empties the whole result, including rows read before it. A
// server whose list is empty gets no entry.
BanLists banListsFromText(const std::string &text)
{
    BanLists lists;
    try {
        const json all = json::parse(text);
        for (auto entry = all.begin(); entry != all.end(); ++entry)
            for (const json &row : entry.value()) {
                const std::string &server = entry.key();
                ConsoleBan b;
                b.server = server;
                b.id = row.at(0).get<std::int64_t>();
                b.guid = row.at(1).get<std::string>();
                b.name = row.at(2).get<std::string>();
                b.reason = row.at(3).get<std::string>();
                b.setBy = row.at(4).get<std::string>();
                b.setAt = row.at(5).get<RecordTime>();
                if (!row.at(6).is_null())
                    b.expiresAt = row.at(6).get<RecordTime>();
                // A row of seven fields has no scope and keeps the default of ConsoleBan.
                if (row.size() > 7)
                    b.scope = scopeFrom(row.at(7));
                lists[server].push_back(std::move(b));
            }
    } catch (const json::exception &) {
        return {};
    }
    return lists;
}

// Decides whether a new ban makes an earlier one on the same GUID needless. A ban for every server
// replaces both kinds; a ban for one server replaces only a one-server ban there, so an earlier
// every-server ban stays in force beside it. Servers match by equal name or by equal known
// identity, which covers one server listed under two names.
bool banReplaces(const ConsoleBan &later, const ConsoleBan &earlier)
{
    return later.guid == earlier.guid &&
           (later.scope == BanScope::EveryServer ||
            (earlier.scope == BanScope::ThisServer &&
             (earlier.server == later.server || knownServerIdentity(earlier.server) == knownServerIdentity(later.server))));
}

RecordsResult applyRecordsWrite(RecordsStore &store, const RecordsWrite &write)
{
    return std::visit(Apply{store}, write);
}

RecordsJournal::RecordsJournal(std::filesystem::path file) : m_file(std::move(file))
{
}

// dump() without indentation stays on one line, and a line break inside a reason is escaped, so
// the "\n" that append() adds is the only one. load() relies on this to split the file.
std::string RecordsJournal::line(const RecordsWrite &write)
{
    return std::visit(ToJson{}, write).dump(-1, ' ', false, json::error_handler_t::replace);
}

// Gives none for text that is not JSON, a missing or mistyped field, or an unknown kind, and does
// not throw the JSON errors on to the caller.
std::optional<RecordsWrite> RecordsJournal::parse(const std::string &line)
{
    try {
        const json j = json::parse(line);
        const std::string kind = j.at("kind").get<std::string>();
        if (kind == "refresh") {
            RefreshWrite w{j.at("server").get<std::string>(), {}, j.at("now").get<RecordTime>()};
            for (const json &p : j.at("players"))
                w.players.push_back({p.at(0).get<std::string>(), p.at(1).get<std::string>(),
                                     p.at(2).get<std::string>()});
            return w;
        }
        if (kind == "action")
            return ActionWrite{actionFrom(j.at("action"))};
        if (kind == "ban") {
            ConsoleBan b;
            b.server = j.at("server").get<std::string>();
            b.guid = j.at("guid").get<std::string>();
            b.name = j.at("name").get<std::string>();
            b.reason = j.at("reason").get<std::string>();
            b.setBy = j.at("by").get<std::string>();
            b.setAt = j.at("at").get<RecordTime>();
            if (!j.at("expires").is_null())
                b.expiresAt = j.at("expires").get<RecordTime>();
            // A missing "scope" yields null, which scopeFrom() turns into ThisServer.
            b.scope = scopeFrom(j.value("scope", json()));
            return BanWrite{b};
        }
        if (kind == "read") {
            ServerReadRecord r;
            r.server = j.at("server").get<std::string>();
            r.at = j.at("at").get<RecordTime>();
            r.answering = j.at("answering").get<bool>();
            r.state = j.at("state").get<std::string>();
            r.players = j.at("players").get<int>();
            r.bots = j.at("bots").get<int>();
            r.maxPlayers = j.at("max").get<int>();
            r.map = j.at("map").get<std::string>();
            r.gametype = j.at("gametype").get<std::string>();
            if (!j.at("ms").is_null())
                r.replyMilliseconds = j.at("ms").get<int>();
            return ServerReadWrite{r};
        }
        if (kind == "lift")
            return LiftWrite{j.at("id").get<std::int64_t>(), j.at("by").get<std::string>(),
                             j.at("now").get<RecordTime>(), actionFrom(j.at("action"))};
    } catch (const json::exception &) {
    }
    return std::nullopt;
}

std::vector<RecordsWrite> RecordsJournal::load() const
{
    std::vector<RecordsWrite> writes;
    std::error_code ec;
    // No file means nothing is waiting: replace() removes the file when the list is empty.
    if (!std::filesystem::exists(m_file, ec))
        return writes;
    const ReadFileResult read = readRegularFile(m_file, std::size_t(256) << 20);
    std::size_t start = 0;
    while (read.ok() && start < read.contents.size()) {
        const std::size_t end = read.contents.find('\n', start);
        // append() writes the line break last, so text after the final one is an unfinished line.
        // From "A\nB\nC" only A and B are taken.
        if (end == std::string::npos)
            break; // torn
        // A line that cannot be parsed is passed over, and the lines after it are still loaded.
        if (auto write = parse(read.contents.substr(start, end - start)))
            writes.push_back(std::move(*write));
        start = end + 1;
    }
    return writes;
}

RecordsResult RecordsJournal::append(const RecordsWrite &write)
{
    const std::string text = line(write) + "\n";
    // O_APPEND puts each write at the end of the file whatever its length by then. A newly created
    // journal is readable by its owner only, as it holds players' names and addresses.
    const int fd = ::open(m_file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return systemFailure("The journal \"" + m_file.filename().string() + "\" could not be opened");
    std::size_t done = 0;
    // write() may take only part of the text: if 60 of 100 bytes go out, `done` is 60 and the next
    // round offers the other 40. A call interrupted by a signal is simply repeated.
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        // Zero counts as a failure too, or the loop could go round without getting further.
        if (n <= 0) {
            // The message is built before close(), which may change errno.
            RecordsResult failed = systemFailure("The journal could not be written");
            ::close(fd);
            return failed;
        }
        done += std::size_t(n);
    }
    ::fsync(fd);
    ::close(fd);
    return {};
}

RecordsResult RecordsJournal::replace(const std::vector<RecordsWrite> &writes)
{
    // Removing a file that is not there sets no error, so emptying an empty journal succeeds.
    if (writes.empty()) {
        std::error_code ec;
        std::filesystem::remove(m_file, ec);
        return ec ? RecordsResult::failure(ec.message()) : RecordsResult{};
    }
    std::string text;
    for (const RecordsWrite &write : writes)
        text += line(write) + "\n";
    // The owner-only permissions match the 0600 of append(), so rewriting the journal does not
    // open it to others.
    const IoResult saved = saveFileAtomically(
        m_file, text, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    return saved ? RecordsResult{} : RecordsResult::failure(saved.error);
}

} // namespace vx
