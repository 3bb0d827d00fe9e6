// The records on the main thread: a refresh must be recorded in well under
// the time of its exchange, and a search over a large store must answer
// while the administrator types.
#include "PostgresServer.h"
#include "fakes/TempPaths.h"
#include "records/SociRecordsStore.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <utility>

namespace vx::test {
namespace {

constexpr int kSearchPlayers = 1'000'000;

std::vector<PlayerSighting> fullServer()
{
    std::vector<PlayerSighting> players;
    for (int i = 0; i < 64; ++i)
        players.push_back({std::to_string(100000 + i),
                           "^" + std::to_string(i % 10) + "Player ^7Number " + std::to_string(i),
                           "198.51." + std::to_string(i) + ".7:28960"});
    return players;
}

// A new store: a fresh PostgreSQL database, or the SQLite file `file`.
std::unique_ptr<SociRecordsStore> openStore(bool postgres, const std::filesystem::path &file, benchmark::State &state)
{
    SociRecordsStore::Opened opened;
    if (postgres) {
        std::string reason;
        PostgresServer *server = PostgresServer::shared(reason);
        if (!server) {
            state.SkipWithError(reason.c_str());
            return nullptr;
        }
        opened = SociRecordsStore::openPostgreSQL(server->freshDatabase());
    } else {
        opened = SociRecordsStore::openSQLite(file);
    }
    if (!opened.store)
        state.SkipWithError(opened.error.c_str());
    return std::move(opened.store);
}

// A refresh of a full server whose players are known already, as nearly
// every refresh is: 64 players, their names and addresses, one transaction.
void recordRefresh(benchmark::State &state, bool postgres)
{
    TempDir dir;
    auto store = openStore(postgres, dir.path() / "Records.sqlite", state);
    if (!store)
        return;
    const auto players = fullServer();
    RecordTime now = 1000;
    store->recordRefresh("192.0.2.1:28960", players, now);
    for (auto _ : state) {
        const RecordsResult result = store->recordRefresh("192.0.2.1:28960", players, ++now);
        if (!result.ok)
            state.SkipWithError(result.error.c_str());
    }
}

// `count` players with one name and one address each, filled inside the
// database in one transaction ("Player" and a scattered number).
RecordsResult fillPlayers(SociRecordsStore &store, int count)
{
    const std::string numbers =
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(count) + ") ";
    const std::string scattered = "((id * 2654435761) % 1000000007)";
    for (const std::string &sql : {
             std::string("INSERT INTO servers (address) VALUES ('192.0.2.1:28960')"),
             numbers + "INSERT INTO players (guid, first_seen, last_seen) SELECT '' || (1000000 + i), i, i FROM n",
             "INSERT INTO player_names (player_id, raw, plain, first_seen, last_seen) SELECT id, 'Player' || " +
                 scattered + ", 'Player' || " + scattered + ", id, id FROM players",
             std::string(
                 "INSERT INTO player_addresses (player_id, address, first_seen, last_seen) "
                 "SELECT id, '10.' || (id % 250) || '.' || (id / 250 % 250) || '.' || (id / 62500) || ':28960', "
                 "id, id FROM players"),
             std::string("INSERT INTO player_servers (player_id, server_id, first_seen, last_seen) "
                         "SELECT p.id, s.id, p.first_seen, p.last_seen FROM players p, servers s"),
         }) {
        const RecordsResult result = store.executeStatement(sql);
        if (!result.ok)
            return result;
    }
    // Statistics for the planner; on PostgreSQL also what autovacuum does
    // soon after such a fill (the index's list of pending entries merged,
    // the rows marked visible), so the figure is that of a settled store.
    return store.executeStatement(store.engineKind() == RecordsEngineKind::PostgreSQL ? "VACUUM ANALYZE" : "ANALYZE");
}

// One filled store per engine and size, kept for every search of it.
SociRecordsStore *filledStore(bool postgres, int players, benchmark::State &state)
{
    static TempDir dir;
    static std::map<std::pair<bool, int>, std::unique_ptr<SociRecordsStore>> stores;
    auto &store = stores[{postgres, players}];
    if (!store) {
        auto opened = openStore(postgres, dir.path() / ("Records-" + std::to_string(players) + ".sqlite"), state);
        if (!opened)
            return nullptr;
        std::fprintf(stderr, "filling %d players on %s...\n", players, postgres ? "PostgreSQL" : "SQLite");
        if (const RecordsResult filled = fillPlayers(*opened, players); !filled.ok) {
            state.SkipWithError(filled.error.c_str());
            return nullptr;
        }
        store = std::move(opened);
    }
    return store.get();
}

// Each kind of search the Records tab runs, over state.range(0) players.
void search(benchmark::State &state, bool postgres, const char *text)
{
    SociRecordsStore *store = filledStore(postgres, int(state.range(0)), state);
    if (!store)
        return;
    std::size_t found = 0;
    for (auto _ : state) {
        const auto players = store->searchPlayers(text);
        found = players.size();
        benchmark::DoNotOptimize(found);
    }
    state.counters["players_found"] = double(found);
}

#define VX_SEARCH(name, text)                                                                                          \
    BENCHMARK_CAPTURE(search, SQLite_##name, false, text)                                                             \
        ->Arg(10'000)                                                                                                  \
        ->Arg(100'000)                                                                                                 \
        ->Arg(kSearchPlayers)                                                                                          \
        ->Unit(benchmark::kMillisecond);                                                                               \
    BENCHMARK_CAPTURE(search, PostgreSQL_##name, true, text)                                                          \
        ->Arg(10'000)                                                                                                  \
        ->Arg(100'000)                                                                                                 \
        ->Arg(kSearchPlayers)                                                                                          \
        ->Unit(benchmark::kMillisecond)

// Part of a name in another case than it was seen (a few found); a part
// that is in every name (the limit found at once); two characters in every
// name and two in none (among the names seen last); a GUID; the start of
// an address that a twentieth of the players share, and one that all do.
VX_SEARCH(name, "AYER1234");
VX_SEARCH(name_everywhere, "layer");
VX_SEARCH(short_everywhere, "ay");
VX_SEARCH(short_nowhere, "zq");
VX_SEARCH(guid, "1500000");
VX_SEARCH(address, "10.1");
VX_SEARCH(address_all, "1");

// The overview's reads of a fleet kept 30 days: `servers` servers read once
// a minute, filled inside the database. Then one server's last 7 days, as
// the chart asks for them (10,080 reads), and one more read kept (with the
// pruning of what has grown too old).
void serverHistory(benchmark::State &state, bool postgres)
{
    TempDir dir;
    auto store = openStore(postgres, dir.path() / "Records.sqlite", state);
    if (!store)
        return;
    const int servers = int(state.range(0));
    const RecordTime minutes = RecordsStore::kServerReadKeepSeconds / 60;
    const RecordTime start = 1'700'000'000;
    const std::string fill =
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(minutes - 1) +
        "), s(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM s WHERE k < " + std::to_string(servers) +
        ") INSERT INTO server_reads (server, at, answering, state, players, bots, max_players, map, gametype, "
        "reply_ms) SELECT '192.0.2.' || k || ':28960', " + std::to_string(start) +
        " + i * 60, 1, 'Answering', i % 18, 2, 18, 'mp_nuked', 'tdm', 40 FROM n, s";
    if (!store->executeStatement(fill).ok || !store->executeStatement("ANALYZE").ok) {
        state.SkipWithError(store->lastError().c_str());
        return;
    }
    const RecordTime end = start + minutes * 60;
    std::size_t reads = 0;
    for (auto _ : state) {
        const auto week = store->serverHistory("192.0.2.1:28960", end - 7 * 24 * 3600, end);
        reads = week.size();
        benchmark::DoNotOptimize(week.data());
    }
    state.counters["reads"] = double(reads);

    ServerReadRecord read;
    read.server = "192.0.2.2:28960";
    read.answering = true;
    read.state = "Answering";
    read.at = end;
    const auto before = std::chrono::steady_clock::now();
    constexpr int kWrites = 200;
    for (int i = 0; i < kWrites; ++i, read.at += 60)
        store->recordServerRead(read);
    state.counters["write_ms"] =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - before).count() / kWrites;
}

BENCHMARK_CAPTURE(serverHistory, SQLite, false)->Arg(20)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK_CAPTURE(serverHistory, PostgreSQL, true)->Arg(20)->Unit(benchmark::kMillisecond)->Iterations(20);

BENCHMARK_CAPTURE(recordRefresh, SQLite, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(recordRefresh, PostgreSQL, true)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace vx::test

BENCHMARK_MAIN();
