#include "records/SociRecordsStore.h"

#include "base/TextUtils.h"
#include "records/Soci.h"

#include <nlohmann/json.hpp>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <algorithm>
#include <limits>
#include <map>

namespace vx {

namespace {

constexpr RecordTime kNoEnd = std::numeric_limits<RecordTime>::max();

bool isCorruptionCode(int code)
{
    const int primary = code & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// A text's bytes with ASCII letters folded, for the exact check after a
// LIKE that treated '%' or '_' of the searched text as wildcards.
bool containsFolded(std::string_view text, std::string_view part)
{
    if (part.empty())
        return true;
    for (std::size_t i = 0; i + part.size() <= text.size(); ++i)
        if (caseInsensitiveCompare(text.substr(i, part.size()), part) == 0)
            return true;
    return false;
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
            "INSERT INTO player_names (player_id, raw, plain, first_seen, last_seen) SELECT p.id, x.r, x.p, " + times +
                " FROM " + rows +
                " JOIN players p ON p.guid = x.g WHERE true "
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

    void migrate(int target)
    {
        const auto steps = recordsMigrations(engine);
        target = std::min<int>(target, int(steps.size()));
        int version = readVersion();
        while (version < target) {
            // Each step and its version mark commit together, so a failed
            // step leaves the database at the version before it.
            soci::transaction transaction(sql);
            for (const std::string &statement : steps[std::size_t(version)])
                sql << statement;
            ++version;
            sql << "UPDATE schema_version SET version = :v", soci::use(version, "v");
            transaction.commit();
        }
    }

    long long serverId(const std::string &address)
    {
        sql << "INSERT INTO servers (address) VALUES (:a) ON CONFLICT (address) DO NOTHING", soci::use(address, "a");
        long long id = 0;
        sql << "SELECT id FROM servers WHERE address = :a", soci::use(address, "a"), soci::into(id);
        return id;
    }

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
        soci::statement st =
            (sql.prepare << "SELECT id, server, guid, name, reason, set_by, set_at, expires_at, lifted_at, lifted_by "
                            "FROM bans WHERE " +
                                where + " ORDER BY set_at, id",
             soci::into(ban.id), soci::into(ban.server), soci::into(ban.guid), soci::into(ban.name),
             soci::into(ban.reason), soci::into(ban.setBy), soci::into(ban.setAt), soci::into(expires, expiresInd),
             soci::into(lifted, liftedInd), soci::into(ban.liftedBy), soci::use(server, "s1"), soci::use(server, "s2"),
             soci::use(now, "n"));
        st.execute();
        while (st.fetch()) {
            ban.expiresAt = expiresInd == soci::i_ok ? std::optional<RecordTime>(expires) : std::nullopt;
            ban.liftedAt = liftedInd == soci::i_ok ? std::optional<RecordTime>(lifted) : std::nullopt;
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
        // The quotes let the path hold blanks; a double quote cannot be part
        // of a file name the data folder gives.
        auto impl =
            std::make_unique<Impl>(RecordsEngine::sqlite(), soci::sqlite3, "db=\"" + file.string() + "\" timeout=5");
        impl->sql << "PRAGMA foreign_keys = ON";
        std::string mode;
        impl->sql << "PRAGMA journal_mode = WAL", soci::into(mode);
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

RecordsEngineKind SociRecordsStore::engineKind() const
{
    return m->engine.kind;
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
        soci::transaction transaction(m->sql);
        m->b.serverId = m->serverId(server);
        m->b.now = now;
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

RecordsResult SociRecordsStore::recordAction(const ActionRecord &a)
{
    return m->guarded([&] {
        m->sql << "INSERT INTO actions (at, login, server, what, guid, name, reason, duration, result) "
                  "VALUES (:at, :login, :server, :what, :guid, :name, :reason, :duration, :result)",
            soci::use(a.at, "at"), soci::use(a.login, "login"), soci::use(a.server, "server"),
            soci::use(a.what, "what"), soci::use(a.guid, "guid"), soci::use(a.name, "name"),
            soci::use(a.reason, "reason"), soci::use(a.durationSeconds, "duration"), soci::use(a.result, "result");
    });
}

std::vector<ActionRecord> SociRecordsStore::actions(const ActionFilter &filter)
{
    std::vector<ActionRecord> result;
    m->guarded([&] {
        const long long from = filter.from.value_or(std::numeric_limits<RecordTime>::min());
        const long long to = filter.to.value_or(kNoEnd);
        const long long limit = std::max(filter.limit, 0);
        ActionRecord a;
        soci::statement st =
            (m->sql.prepare << "SELECT id, at, login, server, what, guid, name, reason, duration, result FROM actions "
                               "WHERE (:s1 = '' OR server = :s2) AND at >= :from AND at < :to "
                               "AND (:g1 = '' OR guid = :g2) ORDER BY at DESC, id DESC LIMIT :lim",
             soci::into(a.id), soci::into(a.at), soci::into(a.login), soci::into(a.server), soci::into(a.what),
             soci::into(a.guid), soci::into(a.name), soci::into(a.reason), soci::into(a.durationSeconds),
             soci::into(a.result), soci::use(filter.server, "s1"), soci::use(filter.server, "s2"),
             soci::use(from, "from"), soci::use(to, "to"), soci::use(filter.guid, "g1"), soci::use(filter.guid, "g2"),
             soci::use(limit, "lim"));
        st.execute();
        while (st.fetch())
            result.push_back(a);
    });
    return result;
}

std::vector<PlayerRecord> SociRecordsStore::searchPlayers(const std::string &text, int limit)
{
    std::vector<PlayerRecord> result;
    if (text.empty())
        return result;
    m->guarded([&] {
        const std::string pattern = "%" + text + "%";
        // Addresses are ASCII, so every address that starts with `text`
        // sorts below `text` followed by DEL.
        const std::string upper = text + "\x7f";
        const long long lim = std::max(limit, 0);
        // The players found go into a table of this connection first, so
        // that the index is asked once and every detail below is a join.
        m->sql << m->engine.clearSearchHits;
        m->sql << "INSERT INTO search_hits (player_id) SELECT DISTINCT player_id FROM (SELECT player_id FROM (" +
                      m->engine.nameMatch +
                      " LIMIT :l1) AS byname UNION SELECT id FROM players WHERE guid = :g "
                      "UNION SELECT a.player_id FROM player_addresses a WHERE a.address >= :a1 "
                      "AND a.address < :a2) AS u LIMIT :l2",
            soci::use(pattern, "pattern"), soci::use(lim, "l1"), soci::use(text, "g"), soci::use(text, "a1"),
            soci::use(upper, "a2"), soci::use(lim, "l2");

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

        // LIKE reads '%' and '_' in the searched text as wildcards; such a
        // search keeps only the players who really match.
        const bool wildcards = text.find_first_of("%_") != std::string::npos;
        for (auto &[id, player] : players) {
            if (wildcards && player.guid != text) {
                const bool byName = std::any_of(player.names.begin(), player.names.end(),
                                                [&](const NameSeen &n) { return containsFolded(n.plain, text); });
                const bool byAddress = std::any_of(player.addresses.begin(), player.addresses.end(),
                                                   [&](const std::string &a) { return a.rfind(text, 0) == 0; });
                if (!byName && !byAddress)
                    continue;
            }
            result.push_back(std::move(player));
        }
        std::stable_sort(result.begin(), result.end(),
                         [](const PlayerRecord &a, const PlayerRecord &b) { return a.lastSeen > b.lastSeen; });
    });
    return result;
}

RecordsResult SociRecordsStore::addBan(ConsoleBan &ban)
{
    return m->guarded([&] {
        const long long expires = ban.expiresAt.value_or(0);
        soci::indicator expiresInd = ban.expiresAt ? soci::i_ok : soci::i_null;
        long long id = 0;
        m->sql << "INSERT INTO bans (server, guid, name, reason, set_by, set_at, expires_at) "
                  "VALUES (:server, :guid, :name, :reason, :by, :at, :expires) RETURNING id",
            soci::use(ban.server, "server"), soci::use(ban.guid, "guid"), soci::use(ban.name, "name"),
            soci::use(ban.reason, "reason"), soci::use(ban.setBy, "by"), soci::use(ban.setAt, "at"),
            soci::use(expires, expiresInd, "expires"), soci::into(id);
        ban.id = id;
    });
}

RecordsResult SociRecordsStore::liftBan(std::int64_t id, const std::string &by, RecordTime now)
{
    return m->guarded([&] {
        m->sql << "UPDATE bans SET lifted_at = :at, lifted_by = :by WHERE id = :id AND lifted_at IS NULL",
            soci::use(now, "at"), soci::use(by, "by"), soci::use(id, "id");
    });
}

std::vector<ConsoleBan> SociRecordsStore::activeBans(const std::string &server, RecordTime now)
{
    std::vector<ConsoleBan> bans;
    m->guarded([&] {
        bans =
            m->readBans("(:s1 = '' OR server = :s2) AND lifted_at IS NULL AND (expires_at IS NULL OR expires_at > :n)",
                        server, now);
    });
    return bans;
}

std::vector<ConsoleBan> SociRecordsStore::liftExpiredBans(RecordTime now)
{
    std::vector<ConsoleBan> bans;
    m->guarded([&] {
        soci::transaction transaction(m->sql);
        const std::string none;
        bans = m->readBans("(:s1 = '' OR server = :s2) AND lifted_at IS NULL AND expires_at <= :n", none, now);
        m->sql << "UPDATE bans SET lifted_at = expires_at, lifted_by = 'expired' "
                  "WHERE lifted_at IS NULL AND expires_at <= :n",
            soci::use(static_cast<long long>(now), "n");
        transaction.commit();
        for (auto &ban : bans) {
            ban.liftedAt = ban.expiresAt;
            ban.liftedBy = "expired";
        }
    });
    return bans;
}

} // namespace vx
