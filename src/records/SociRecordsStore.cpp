#include "records/SociRecordsStore.h"

#include "base/TextUtils.h"
#include "records/ServerIdentity.h"
#include "records/Soci.h"

#include <nlohmann/json.hpp>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <thread>

namespace vx {

namespace {

// The advisory lock the consoles migrating one PostgreSQL database share.
constexpr long long kMigrationLock = 0x76785265636f7264; // "vxRecord"

bool isCorruptionCode(int code)
{
    const int primary = code & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// The conditions of an action filter, each only when it is set: a
// condition such as "(:g = '' OR guid = :g)" would keep the database from
// the index on the column.
struct ActionFilterBinding {
    std::string sql;
    std::string server, guid;
    long long from = 0, to = 0;
    const ActionFilter &filter;

    explicit ActionFilterBinding(const ActionFilter &f)
        : server(knownServerIdentity(f.server)), guid(f.guid), from(f.from.value_or(0)), to(f.to.value_or(0)), filter(f)
    {
        std::vector<std::string> conditions;
        if (!server.empty())
            conditions.push_back("server = :s");
        if (!guid.empty())
            conditions.push_back("guid = :g");
        if (filter.from)
            conditions.push_back("at >= :from");
        if (filter.to)
            conditions.push_back("at < :to");
        for (std::size_t i = 0; i < conditions.size(); ++i)
            sql += (i == 0 ? " WHERE " : " AND ") + conditions[i];
    }

    void bind(soci::details::prepare_temp_type &prepared)
    {
        if (!server.empty())
            prepared, soci::use(server, "s");
        if (!guid.empty())
            prepared, soci::use(guid, "g");
        if (filter.from)
            prepared, soci::use(from, "from");
        if (filter.to)
            prepared, soci::use(to, "to");
    }
};

// Where the actions of one page come from, after the columns.
std::string actionsQuery(const ActionFilterBinding &where)
{
    return " FROM actions" + where.sql + " ORDER BY at DESC, id DESC LIMIT :lim OFFSET :off";
}

// A searched text as a LIKE pattern that holds it literally anywhere:
// '%', '_' and the escape character itself lose their meaning.
std::string literalLikePattern(const std::string &text)
{
    std::string pattern = "%";
    for (const char c : text) {
        if (c == '%' || c == '_' || c == '\\')
            pattern += '\\';
        pattern += c;
    }
    return pattern + "%";
}

// A searched text as one phrase of the full-text index, every character
// literal (a double quote is doubled).
std::string literalPhrase(const std::string &text)
{
    std::string phrase = "\"";
    for (const char c : text) {
        if (c == '"')
            phrase += '"';
        phrase += c;
    }
    return phrase + "\"";
}

// Characters, not bytes, of UTF-8 text.
std::size_t characterCount(std::string_view text)
{
    return std::size_t(std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xc0) != 0x80; }));
}

// The players one search finds, each way limited where the database can
// stop early: a part of a name (three characters or more through the
// engine's trigram index, fewer among the names seen last), the
// GUID, or the start of an address (a range of the address index; addresses
// are ASCII, so every one that starts with the text sorts below the text
// followed by DEL).
struct SearchBinding {
    std::string sql;
    std::string pattern, text, upper;
    long long limit;
    long long window = kShortSearchNames;
    bool shortText;

    SearchBinding(const RecordsEngine &engine, const std::string &searched, int lim)
        : text(searched), upper(searched + "\x7f"), limit(std::max(lim, 0)), shortText(characterCount(text) < 3)
    {
        pattern =
            shortText || engine.kind != RecordsEngineKind::SQLite ? literalLikePattern(text) : literalPhrase(text);
        sql = "SELECT DISTINCT player_id FROM (SELECT player_id FROM (" +
              (shortText ? engine.shortNameMatch : engine.nameMatch) +
              " LIMIT :l1) AS byname UNION SELECT id FROM players WHERE guid = :g "
              "UNION SELECT player_id FROM (SELECT a.player_id FROM player_addresses a WHERE a.address >= :a1 "
              "AND a.address < :a2 LIMIT :l3) AS byaddress) AS u LIMIT :l2";
    }

    void bind(soci::details::prepare_temp_type &prepared)
    {
        prepared, soci::use(pattern, "pattern"), soci::use(limit, "l1"), soci::use(text, "g"), soci::use(text, "a1"),
            soci::use(upper, "a2"), soci::use(limit, "l3"), soci::use(limit, "l2");
        if (shortText)
            prepared, soci::use(window, "window");
    }
};

// Turning WAL on needs the file to itself for a moment, and SQLite does
// not wait for that as it waits for a lock: a console opening the file at
// the same moment is waited for here, as long as for any lock.
void setWalMode(soci::session &sql)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (;;) {
        try {
            std::string mode;
            sql << "PRAGMA journal_mode = WAL", soci::into(mode);
            return;
        } catch (const soci::sqlite3_soci_error &e) {
            if ((e.result() & 0xff) != SQLITE_BUSY || std::chrono::steady_clock::now() > deadline)
                throw;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
}

// The file holds every player's address: it, and the journal files SQLite
// makes with the file's own mode, are for the administrator alone. A file
// from before is made so too. A file already there is never opened here:
// closing any descriptor of it would drop the locks this process's other
// connections to it hold, and SQLite would take their files for unused.
void keepToOwner(const std::filesystem::path &file)
{
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0)
        ::close(fd);
    for (const char *suffix : {"", "-wal", "-shm"}) {
        std::filesystem::path part = file;
        part += suffix;
        std::error_code ec;
        if (std::filesystem::exists(part, ec))
            std::filesystem::permissions(part, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                                         ec);
    }
}

// Codes that say the file cannot be used now (held by another process,
// read-only, damaged, out of room), not that the statement was wrong.
bool sqliteAway(int code)
{
    switch (code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_READONLY:
    case SQLITE_IOERR:
    case SQLITE_CORRUPT:
    case SQLITE_FULL:
    case SQLITE_CANTOPEN:
    case SQLITE_NOTADB:
    case SQLITE_PERM:
        return true;
    default:
        return false;
    }
}

// Connection failures (08), the server shutting down or ending this session
// (57P0x), statement timeouts (57014), no resources (53) and a database in
// read-only mode (25006).
bool postgresAway(const std::string &state)
{
    return state.rfind("08", 0) == 0 || state.rfind("57P0", 0) == 0 || state == "57014" ||
           state.rfind("53", 0) == 0 || state == "25006";
}

} // namespace

// Bounds for every call to PostgreSQL: the connection attempt and a network
// that stops answering (unacknowledged data, an idle link). Values the
// connection string sets itself are kept.
std::string SociRecordsStore::boundedConnection(const std::string &connection)
{
    char *error = nullptr;
    PQconninfoOption *options = PQconninfoParse(connection.c_str(), &error);
    if (!options) {
        if (error)
            PQfreemem(error);
        return connection; // the connection attempt reports it
    }
    static const std::pair<const char *, const char *> defaults[] = {
        {"connect_timeout", "10"}, {"tcp_user_timeout", "15000"}, {"keepalives", "1"},
        {"keepalives_idle", "15"}, {"keepalives_interval", "5"},  {"keepalives_count", "3"}};
    std::string text;
    auto add = [&text](const char *key, const std::string &value) {
        std::string quoted = "'";
        for (const char c : value) {
            if (c == '\'' || c == '\\')
                quoted += '\\';
            quoted += c;
        }
        text += (text.empty() ? "" : " ") + std::string(key) + "=" + quoted + "'";
    };
    for (const PQconninfoOption *option = options; option->keyword; ++option)
        if (option->val)
            add(option->keyword, option->val);
    for (const auto &[key, value] : defaults) {
        bool set = false;
        for (const PQconninfoOption *option = options; option->keyword; ++option)
            set = set || (option->val && std::string_view(option->keyword) == key);
        if (!set)
            add(key, value);
    }
    PQconninfoFree(options);
    return text;
}

struct SociRecordsStore::Impl {
    const RecordsEngine &engine;
    soci::session sql;
    std::string lastError;
    std::string notice;

    // recordRefresh hands the whole refresh to four statements, prepared
    // once, as one JSON array of [guid, raw name, plain name, address]: over
    // a network every statement costs a round trip, whatever it carries.
    struct Buffers {
        std::string sightings;
        long long now = 0;
        long long serverId = 0;
    } b;
    std::vector<std::unique_ptr<soci::statement>> refreshStatements;

    Impl(const RecordsEngine &e, const soci::backend_factory &factory, const std::string &connection)
        : engine(e), sql(factory, connection)
    {
    }

    void prepareRefreshStatements()
    {
        const std::string rows = "(SELECT DISTINCT e.value ->> 0 AS g, e.value ->> 1 AS r, e.value ->> 2 AS p, "
                                 "e.value ->> 3 AS a FROM " +
                                 engine.jsonRows + ") AS x";
        const std::string times = "CAST(:t1 AS BIGINT), CAST(:t2 AS BIGINT)";
        // "WHERE true" keeps SQLite from reading ON CONFLICT as a join's ON.
        const std::string statements[] = {
            "INSERT INTO players (guid, first_seen, last_seen) SELECT DISTINCT x.g, " + times + " FROM " + rows +
                " WHERE true ON CONFLICT (guid) DO UPDATE SET last_seen = excluded.last_seen",
            "INSERT INTO player_servers (player_id, server_id, first_seen, last_seen) SELECT DISTINCT p.id, "
            "CAST(:s AS BIGINT), " +
                times + " FROM " + rows +
                " JOIN players p ON p.guid = x.g WHERE true "
                "ON CONFLICT (player_id, server_id) DO UPDATE SET last_seen = excluded.last_seen",
            // A player listed twice (a zombie slot and his new one) may
            // bring one name from two addresses; PostgreSQL refuses to
            // update one row twice in a statement, so each name comes once.
            "INSERT INTO player_names (player_id, raw, plain, first_seen, last_seen) SELECT p.id, x.r, min(x.p), " +
                times + " FROM " + rows +
                " JOIN players p ON p.guid = x.g WHERE true GROUP BY p.id, x.r "
                "ON CONFLICT (player_id, raw) DO UPDATE SET last_seen = excluded.last_seen",
            "INSERT INTO player_addresses (player_id, address, first_seen, last_seen) SELECT DISTINCT p.id, x.a, " +
                times + " FROM " + rows +
                " JOIN players p ON p.guid = x.g WHERE x.a <> '' "
                "ON CONFLICT (player_id, address) DO UPDATE SET last_seen = excluded.last_seen",
        };
        for (const std::string &statement : statements) {
            soci::details::prepare_temp_type prepared = (sql.prepare << statement);
            prepared, soci::use(b.sightings, "j"), soci::use(b.now, "t1"), soci::use(b.now, "t2");
            if (statement.find(":s ") != std::string::npos)
                prepared, soci::use(b.serverId, "s");
            refreshStatements.push_back(std::make_unique<soci::statement>(prepared));
        }
    }

    int readVersion()
    {
        // A database without the version table is an empty one.
        int tables = 0;
        if (engine.kind == RecordsEngineKind::SQLite)
            sql << "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'schema_version'",
                soci::into(tables);
        else
            sql << "SELECT count(*) FROM information_schema.tables WHERE table_schema = current_schema() "
                   "AND table_name = 'schema_version'",
                soci::into(tables);
        if (tables == 0)
            return 0;
        int version = 0;
        sql << "SELECT max(version) FROM schema_version", soci::into(version);
        return version;
    }

    // A table of this connection alone for the players a search found.
    void prepareSearchTable()
    {
        sql << "CREATE TEMPORARY TABLE IF NOT EXISTS search_hits (player_id BIGINT PRIMARY KEY)";
    }

    // Consoles opening one database together each take the database's
    // write lock before they read the version (an immediate transaction on
    // SQLite, an advisory lock held to the commit on PostgreSQL): the first
    // runs a step, the others wait and then find it done.
    void beginLocked()
    {
        if (engine.kind == RecordsEngineKind::SQLite) {
            sql << "BEGIN IMMEDIATE";
        } else {
            sql << "BEGIN";
            int locked = 0;
            sql << "SELECT 1 FROM (SELECT pg_advisory_xact_lock(" + std::to_string(kMigrationLock) + ")) AS l",
                soci::into(locked);
        }
    }

    void migrate(int target)
    {
        const auto steps = recordsMigrations(engine);
        target = std::min<int>(target, int(steps.size()));
        // A version never goes down: a database that is current already
        // needs no lock (nor waits for another console's writes).
        if (readVersion() >= target)
            return;
        for (;;) {
            // Each step and its version mark commit together, so a failed
            // step leaves the database at the version before it.
            beginLocked();
            try {
                int version = readVersion();
                if (version >= target) {
                    sql << "COMMIT";
                    return;
                }
                for (const std::string &statement : steps[std::size_t(version)])
                    sql << statement;
                ++version;
                sql << "UPDATE schema_version SET version = :v", soci::use(version, "v");
                sql << "COMMIT";
            } catch (...) {
                try {
                    sql << "ROLLBACK";
                } catch (const std::exception &) {
                    // The session is gone; its transaction went with it.
                }
                throw;
            }
        }
    }

    long long serverId(const std::string &address)
    {
        sql << "INSERT INTO servers (address) VALUES (:a) ON CONFLICT (address) DO NOTHING", soci::use(address, "a");
        long long id = 0;
        sql << "SELECT id FROM servers WHERE address = :a", soci::use(address, "a"), soci::into(id);
        return id;
    }

    // The database's plan of one query with its values bound.
    std::string explain(const std::string &query, const std::function<void(soci::details::prepare_temp_type &)> &bind);

    template <typename Work> RecordsResult guarded(Work &&work)
    {
        try {
            work();
            lastError.clear();
            last = {};
        } catch (const soci::sqlite3_soci_error &e) {
            lastError = e.what();
            last = {false, lastError, sqliteAway(e.result())};
        } catch (const soci::postgresql_soci_error &e) {
            lastError = e.what();
            last = {false, lastError, postgresAway(e.sqlstate()) || !sql.is_connected()};
        } catch (const soci::soci_error &e) {
            lastError = e.what();
            last = {false, lastError,
                    e.get_error_category() == soci::soci_error::connection_error ||
                        (engine.kind == RecordsEngineKind::PostgreSQL && !sql.is_connected())};
        } catch (const std::exception &e) {
            lastError = e.what();
            last = RecordsResult::failure(lastError);
        }
        return last;
    }

    RecordsResult last;

    std::vector<ConsoleBan> readBans(const std::string &where, const std::string &server, long long now)
    {
        std::vector<ConsoleBan> bans;
        ConsoleBan ban;
        long long expires = 0, lifted = 0;
        soci::indicator expiresInd = soci::i_ok, liftedInd = soci::i_ok;
        std::string scope;
        soci::statement st =
            (sql.prepare << "SELECT id, server, guid, name, reason, set_by, set_at, expires_at, lifted_at, lifted_by, "
                            "scope FROM bans WHERE " +
                                where + " ORDER BY set_at, id",
             soci::into(ban.id), soci::into(ban.server), soci::into(ban.guid), soci::into(ban.name),
             soci::into(ban.reason), soci::into(ban.setBy), soci::into(ban.setAt), soci::into(expires, expiresInd),
             soci::into(lifted, liftedInd), soci::into(ban.liftedBy), soci::into(scope), soci::use(server, "s1"),
             soci::use(server, "s2"), soci::use(now, "n"));
        st.execute();
        while (st.fetch()) {
            ban.expiresAt = expiresInd == soci::i_ok ? std::optional<RecordTime>(expires) : std::nullopt;
            ban.liftedAt = liftedInd == soci::i_ok ? std::optional<RecordTime>(lifted) : std::nullopt;
            ban.scope = banScopeFromText(scope).value_or(BanScope::ThisServer);
            bans.push_back(ban);
        }
        return bans;
    }
};

SociRecordsStore::SociRecordsStore(std::unique_ptr<Impl> impl) : m(std::move(impl))
{
}
SociRecordsStore::~SociRecordsStore() = default;

SociRecordsStore::Opened SociRecordsStore::openSQLite(const std::filesystem::path &file, int targetVersion)
{
    Opened opened;
    try {
        keepToOwner(file);
        // The quotes let the path hold blanks; a double quote cannot be part
        // of a file name the data folder gives.
        auto impl =
            std::make_unique<Impl>(RecordsEngine::sqlite(), soci::sqlite3, "db=\"" + file.string() + "\" timeout=5");
        impl->sql << "PRAGMA foreign_keys = ON";
        setWalMode(impl->sql);
        // In WAL mode this keeps the file sound; at worst the last refreshes
        // before a power cut are lost.
        impl->sql << "PRAGMA synchronous = NORMAL";
        // A file damaged in its middle opens like a sound one and fails only
        // where a statement reads the damaged pages: look at every page once.
        std::string check;
        impl->sql << "PRAGMA quick_check(1)", soci::into(check);
        if (check != "ok") {
            opened.error = "the file is damaged (" + check + ")";
            opened.corrupt = true;
            return opened;
        }
        impl->migrate(targetVersion);
        impl->prepareRefreshStatements();
        impl->prepareSearchTable();
        opened.store.reset(new SociRecordsStore(std::move(impl)));
    } catch (const soci::sqlite3_soci_error &e) {
        opened.error = e.what();
        opened.corrupt = isCorruptionCode(e.result());
    } catch (const std::exception &e) {
        opened.error = e.what();
    }
    return opened;
}

SociRecordsStore::Opened SociRecordsStore::openPostgreSQL(const std::string &connection, int targetVersion)
{
    Opened opened;
    try {
        auto impl =
            std::make_unique<Impl>(RecordsEngine::postgresql(), soci::postgresql, boundedConnection(connection));
        // Statements are prepared once and run many times; a plan made for
        // an unknown pattern would read every name instead of the index.
        impl->sql << "SET plan_cache_mode = force_custom_plan";
        // The session was made by the PostgreSQL factory just above.
        if (auto *backend = static_cast<soci::postgresql_session_backend *>(impl->sql.get_backend())) {
            const char *host = PQhost(backend->conn_);
            impl->notice = unencryptedNetworkNotice(host ? host : "", PQsslInUse(backend->conn_) != 0);
        }
        impl->migrate(targetVersion);
        impl->prepareRefreshStatements();
        impl->prepareSearchTable();
        // From here no statement holds the records thread longer than this;
        // a migration building an index over a large table may take longer.
        impl->sql << "SET statement_timeout = " + std::to_string(kPostgresStatementTimeoutMs);
        opened.store.reset(new SociRecordsStore(std::move(impl)));
    } catch (const std::exception &e) {
        opened.error = e.what();
    }
    return opened;
}

RecordsResult SociRecordsStore::migrate(int targetVersion)
{
    return m->guarded([&] { m->migrate(targetVersion); });
}

int SociRecordsStore::schemaVersion()
{
    int version = -1;
    m->guarded([&] { version = m->readVersion(); });
    return version;
}

RecordsResult SociRecordsStore::executeStatement(const std::string &sql)
{
    return m->guarded([&] { m->sql << sql; });
}

std::string SociRecordsStore::Impl::explain(const std::string &query,
                                            const std::function<void(soci::details::prepare_temp_type &)> &bind)
{
    std::string plan;
    guarded([&] {
        const bool sqlite = engine.kind == RecordsEngineKind::SQLite;
        std::string line;
        int id = 0, parent = 0, unused = 0;
        soci::details::prepare_temp_type prepared =
            sqlite ? (sql.prepare << "EXPLAIN QUERY PLAN " + query, soci::into(id), soci::into(parent),
                      soci::into(unused), soci::into(line))
                   : (sql.prepare << "EXPLAIN " + query, soci::into(line));
        bind(prepared);
        soci::statement st(prepared);
        st.execute();
        while (st.fetch())
            plan += line + "\n";
    });
    return plan;
}

std::string SociRecordsStore::explainSearch(const std::string &text)
{
    SearchBinding search(m->engine, text, 200);
    return m->explain(search.sql, [&](soci::details::prepare_temp_type &prepared) { search.bind(prepared); });
}

std::string SociRecordsStore::explainActions(const ActionFilter &filter)
{
    ActionFilterBinding where(filter);
    const long long limit = std::max(filter.limit, 0);
    const long long offset = std::max(filter.offset, 0);
    return m->explain("SELECT id" + actionsQuery(where), [&](soci::details::prepare_temp_type &prepared) {
        prepared, soci::use(limit, "lim"), soci::use(offset, "off");
        where.bind(prepared);
    });
}

RecordsEngineKind SociRecordsStore::engineKind() const
{
    return m->engine.kind;
}

std::vector<std::string> SociRecordsStore::serverLabels(const std::string &server)
{
    std::vector<std::string> labels;
    m->guarded([&] {
        const std::string identity = serverIdentity(server);
        std::string label;
        soci::statement st = (m->sql.prepare << "SELECT l.label FROM server_labels l JOIN servers s ON s.id = l.server_id "
                                                "WHERE s.address = :a ORDER BY l.last_seen DESC, l.label",
                              soci::into(label), soci::use(identity, "a"));
        st.execute();
        while (st.fetch())
            labels.push_back(label);
    });
    return labels;
}

std::string SociRecordsStore::notice() const
{
    return m->notice;
}

std::string unencryptedNetworkNotice(std::string_view host, bool tls)
{
    // A socket path, or this machine by name or address, never leaves it.
    const bool local = host.empty() || host.front() == '/' || host == "localhost" || host == "::1" ||
                       host.rfind("127.", 0) == 0;
    if (tls || local)
        return {};
    return "The records database on " + std::string(host) +
           " is reached over the network without TLS: what the console records, players' addresses included, "
           "can be read on the way. Add sslmode=require (or verify-full) to the PostgreSQL connection.";
}

const std::string &SociRecordsStore::lastError() const
{
    return m->lastError;
}

RecordsResult SociRecordsStore::lastResult() const
{
    return m->last;
}

RecordsResult SociRecordsStore::checkWritable()
{
    // A write that is taken back: a read-only file, a locked one or a
    // database that refuses changes fails here as any change would.
    return m->guarded([&] {
        soci::transaction transaction(m->sql);
        m->sql << "UPDATE schema_version SET version = version";
        transaction.rollback();
    });
}

RecordsResult SociRecordsStore::recordRefresh(const std::string &server, const std::vector<PlayerSighting> &players,
                                              RecordTime now)
{
    return m->guarded([&] {
        const std::string identity = serverIdentity(server);
        soci::transaction transaction(m->sql);
        m->b.serverId = m->serverId(identity);
        m->b.now = now;
        // The name typed for it, when it was one, is kept as its label.
        if (identity != server) {
            const long long at = now;
            m->sql << "INSERT INTO server_labels (server_id, label, last_seen) VALUES (:s, :l, :t) "
                      "ON CONFLICT (server_id, label) DO UPDATE SET last_seen = excluded.last_seen",
                soci::use(m->b.serverId, "s"), soci::use(server, "l"), soci::use(at, "t");
        }
        nlohmann::json rows = nlohmann::json::array();
        for (const PlayerSighting &player : players)
            rows.push_back({player.guid, player.name, stringByStrippingColorCodes(player.name), player.address});
        // Names come as UTF-8 from the transport; anything else would not
        // stop the refresh but show as a replacement character.
        m->b.sightings = rows.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        for (const auto &statement : m->refreshStatements)
            statement->execute(true);
        transaction.commit();
    });
}

RecordsResult SociRecordsStore::recordAction(const ActionRecord &action)
{
    ActionRecord a = action;
    a.server = serverIdentity(action.server);
    return m->guarded([&] {
        m->sql << "INSERT INTO actions (at, login, server, what, guid, name, reason, duration, result, scope) "
                  "VALUES (:at, :login, :server, :what, :guid, :name, :reason, :duration, :result, :scope)",
            soci::use(a.at, "at"), soci::use(a.login, "login"), soci::use(a.server, "server"),
            soci::use(a.what, "what"), soci::use(a.guid, "guid"), soci::use(a.name, "name"),
            soci::use(a.reason, "reason"), soci::use(a.durationSeconds, "duration"), soci::use(a.result, "result"),
            soci::use(a.scope, "scope");
    });
}

std::vector<ActionRecord> SociRecordsStore::actions(const ActionFilter &filter)
{
    std::vector<ActionRecord> result;
    m->guarded([&] {
        ActionFilterBinding where(filter);
        const long long limit = std::max(filter.limit, 0);
        const long long offset = std::max(filter.offset, 0);
        ActionRecord a;
        soci::details::prepare_temp_type prepared =
            (m->sql.prepare << "SELECT id, at, login, server, what, guid, name, reason, duration, result, scope" +
                                   actionsQuery(where),
             soci::into(a.id), soci::into(a.at), soci::into(a.login), soci::into(a.server), soci::into(a.what),
             soci::into(a.guid), soci::into(a.name), soci::into(a.reason), soci::into(a.durationSeconds),
             soci::into(a.result), soci::into(a.scope), soci::use(limit, "lim"), soci::use(offset, "off"));
        where.bind(prepared);
        soci::statement st(prepared);
        st.execute();
        while (st.fetch())
            result.push_back(a);
    });
    return result;
}

std::int64_t SociRecordsStore::countActions(const ActionFilter &filter)
{
    long long count = -1;
    m->guarded([&] {
        ActionFilterBinding where(filter);
        soci::details::prepare_temp_type prepared =
            (m->sql.prepare << "SELECT count(*) FROM actions" + where.sql, soci::into(count));
        where.bind(prepared);
        soci::statement st(prepared);
        st.execute(true);
    });
    return count;
}

std::vector<PlayerRecord> SociRecordsStore::searchPlayers(const std::string &text, int limit)
{
    std::vector<PlayerRecord> result;
    if (text.empty())
        return result;
    m->guarded([&] {
        // The players found go into a table of this connection first, so
        // that the indexes are asked once and every detail below is a join.
        m->sql << m->engine.clearSearchHits;
        SearchBinding search(m->engine, text, limit);
        soci::details::prepare_temp_type prepared = (m->sql.prepare << "INSERT INTO search_hits (player_id) " + search.sql);
        search.bind(prepared);
        soci::statement(prepared).execute(true);
        // PostgreSQL keeps no statistics of a temporary table on its own;
        // without them it guesses the table large and reads every player,
        // name and address whole (26 ms at 100,000 players instead of 3).
        if (m->engine.kind == RecordsEngineKind::PostgreSQL)
            m->sql << "ANALYZE search_hits";

        std::map<long long, PlayerRecord> players;
        {
            long long id = 0;
            PlayerRecord p;
            soci::statement st = (m->sql.prepare << "SELECT p.id, p.guid, p.first_seen, p.last_seen FROM players p "
                                                    "WHERE p.id IN (SELECT player_id FROM search_hits)",
                                  soci::into(id), soci::into(p.guid), soci::into(p.firstSeen), soci::into(p.lastSeen));
            st.execute();
            while (st.fetch())
                players[id] = p;
        }
        if (players.empty())
            return;
        {
            long long id = 0;
            NameSeen n;
            soci::statement st =
                (m->sql.prepare << "SELECT n.player_id, n.raw, n.plain, n.last_seen FROM player_names n "
                                   "WHERE n.player_id IN (SELECT player_id FROM search_hits) "
                                   "ORDER BY n.last_seen DESC, n.id DESC",
                 soci::into(id), soci::into(n.raw), soci::into(n.plain), soci::into(n.lastSeen));
            st.execute();
            while (st.fetch())
                if (auto found = players.find(id); found != players.end())
                    found->second.names.push_back(n);
        }
        // One text per row for each found player, in the query's order.
        auto collectTexts = [&](const std::string &query, std::vector<std::string> PlayerRecord::*member) {
            long long id = 0;
            std::string value;
            soci::statement st = (m->sql.prepare << query, soci::into(id), soci::into(value));
            st.execute();
            while (st.fetch())
                if (auto found = players.find(id); found != players.end())
                    (found->second.*member).push_back(value);
        };
        collectTexts("SELECT a.player_id, a.address FROM player_addresses a "
                     "WHERE a.player_id IN (SELECT player_id FROM search_hits) ORDER BY a.last_seen DESC, a.id DESC",
                     &PlayerRecord::addresses);
        collectTexts("SELECT ps.player_id, s.address FROM player_servers ps "
                     "JOIN servers s ON s.id = ps.server_id WHERE ps.player_id IN (SELECT player_id FROM search_hits) "
                     "ORDER BY ps.last_seen DESC, s.address",
                     &PlayerRecord::servers);

        for (auto &[id, player] : players)
            result.push_back(std::move(player));
        std::stable_sort(result.begin(), result.end(),
                         [](const PlayerRecord &a, const PlayerRecord &b) { return a.lastSeen > b.lastSeen; });
    });
    return result;
}

RecordsResult SociRecordsStore::addBan(ConsoleBan &ban)
{
    ban.server = serverIdentity(ban.server);
    return m->guarded([&] {
        const long long expires = ban.expiresAt.value_or(0);
        soci::indicator expiresInd = ban.expiresAt ? soci::i_ok : soci::i_null;
        long long id = 0;
        const std::string scope = banScopeText(ban.scope);
        m->sql << "INSERT INTO bans (server, guid, name, reason, set_by, set_at, expires_at, scope) "
                  "VALUES (:server, :guid, :name, :reason, :by, :at, :expires, :scope) RETURNING id",
            soci::use(ban.server, "server"), soci::use(ban.guid, "guid"), soci::use(ban.name, "name"),
            soci::use(ban.reason, "reason"), soci::use(ban.setBy, "by"), soci::use(ban.setAt, "at"),
            soci::use(expires, expiresInd, "expires"), soci::use(scope, "scope"), soci::into(id);
        ban.id = id;
    });
}

RecordsResult SociRecordsStore::liftBan(std::int64_t id, const std::string &by, RecordTime now)
{
    return m->guarded([&] {
        soci::statement st =
            (m->sql.prepare << "UPDATE bans SET lifted_at = :at, lifted_by = :by WHERE id = :id AND lifted_at IS NULL",
             soci::use(now, "at"), soci::use(by, "by"), soci::use(id, "id"));
        st.execute(true);
        // Another console lifted it first, or it ran out: this one did not.
        if (st.get_affected_rows() == 0)
            throw std::runtime_error(kBanLiftedAlready);
    });
}

std::vector<ConsoleBan> SociRecordsStore::activeBans(const std::string &server, RecordTime now)
{
    std::vector<ConsoleBan> bans;
    m->guarded([&] {
        bans =
            m->readBans("(:s1 = '' OR server = :s2 OR scope = 'every server') AND lifted_at IS NULL AND "
                        "(expires_at IS NULL OR expires_at > :n)",
                        serverIdentity(server), now);
    });
    return bans;
}

std::vector<ConsoleBan> SociRecordsStore::liftExpiredBans(RecordTime now)
{
    std::vector<ConsoleBan> lifted;
    m->guarded([&] {
        // One statement that lifts only what is still in force: of two
        // consoles checking at once, each ban goes to exactly one, and a
        // failed update gives back nothing.
        std::vector<ConsoleBan> bans;
        ConsoleBan ban;
        long long expires = 0;
        std::string scope;
        const long long at = now;
        soci::statement st =
            (m->sql.prepare << "UPDATE bans SET lifted_at = expires_at, lifted_by = 'expired' "
                               "WHERE lifted_at IS NULL AND expires_at <= :n "
                               "RETURNING id, server, guid, name, reason, set_by, set_at, expires_at, scope",
             soci::into(ban.id), soci::into(ban.server), soci::into(ban.guid), soci::into(ban.name),
             soci::into(ban.reason), soci::into(ban.setBy), soci::into(ban.setAt), soci::into(expires),
             soci::into(scope), soci::use(at, "n"));
        st.execute();
        while (st.fetch()) {
            ban.scope = banScopeFromText(scope).value_or(BanScope::ThisServer);
            ban.expiresAt = expires;
            ban.liftedAt = expires;
            ban.liftedBy = "expired";
            bans.push_back(ban);
        }
        std::sort(bans.begin(), bans.end(), [](const ConsoleBan &a, const ConsoleBan &b) {
            return a.setAt != b.setAt ? a.setAt < b.setAt : a.id < b.id;
        });
        lifted = std::move(bans);
    });
    return lifted;
}

RecordsResult SociRecordsStore::recordServerRead(const ServerReadRecord &read)
{
    return m->guarded([&] {
        const std::string server = serverIdentity(read.server);
        const long long at = read.at;
        const long long cutoff = read.at - kServerReadKeepSeconds;
        const int answering = read.answering ? 1 : 0;
        const int replyMs = read.replyMilliseconds.value_or(0);
        soci::indicator replyInd = read.replyMilliseconds ? soci::i_ok : soci::i_null;
        soci::transaction transaction(m->sql);
        m->sql << "INSERT INTO server_reads (server, at, answering, state, players, bots, max_players, map, gametype, "
                  "reply_ms) VALUES (:s, :at, :ans, :state, :p, :b, :mp, :map, :gt, :ms)",
            soci::use(server, "s"), soci::use(at, "at"), soci::use(answering, "ans"), soci::use(read.state, "state"),
            soci::use(read.players, "p"), soci::use(read.bots, "b"), soci::use(read.maxPlayers, "mp"),
            soci::use(read.map, "map"), soci::use(read.gametype, "gt"), soci::use(replyMs, replyInd, "ms");
        // Through the index on server and time: a read or two each time.
        m->sql << "DELETE FROM server_reads WHERE server = :s AND at < :cut", soci::use(server, "s"),
            soci::use(cutoff, "cut");
        transaction.commit();
    });
}

std::vector<ServerReadRecord> SociRecordsStore::serverHistory(const std::string &server, RecordTime from,
                                                              RecordTime to)
{
    std::vector<ServerReadRecord> reads;
    m->guarded([&] {
        const std::string identity = knownServerIdentity(server);
        const long long first = from, end = to, limit = kMaxServerReads;
        ServerReadRecord r;
        long long at = 0;
        int answering = 0, replyMs = 0;
        soci::indicator replyInd = soci::i_ok;
        soci::statement st =
            (m->sql.prepare << "SELECT at, answering, state, players, bots, max_players, map, gametype, reply_ms "
                               "FROM server_reads WHERE server = :s AND at >= :f AND at < :t ORDER BY at, id LIMIT :l",
             soci::into(at), soci::into(answering), soci::into(r.state), soci::into(r.players), soci::into(r.bots),
             soci::into(r.maxPlayers), soci::into(r.map), soci::into(r.gametype), soci::into(replyMs, replyInd),
             soci::use(identity, "s"), soci::use(first, "f"), soci::use(end, "t"), soci::use(limit, "l"));
        st.execute();
        while (st.fetch()) {
            r.server = identity;
            r.at = at;
            r.answering = answering != 0;
            r.replyMilliseconds = replyInd == soci::i_ok ? std::optional<int>(replyMs) : std::nullopt;
            reads.push_back(r);
        }
    });
    return reads;
}

} // namespace vx
