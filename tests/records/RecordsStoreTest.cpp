// The records store on both engines: the same tests against SQLite in a
// temporary folder and against a PostgreSQL server started for the test.
#include "PostgresServer.h"
#include "fakes/TempPaths.h"
#include "records/SociRecordsStore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <latch>
#include <set>
#include <thread>

namespace vx::test {
namespace {

using Strings = std::vector<std::string>;

enum class Engine { SQLite, PostgreSQL };

class RecordsStoreTest : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override
    {
        if (GetParam() == Engine::PostgreSQL) {
            std::string reason;
            PostgresServer *server = PostgresServer::shared(reason);
            if (!server)
                GTEST_SKIP() << reason;
            m_connection = server->freshDatabase();
        } else {
            m_connection = (m_dir.path() / "Records.sqlite").string();
        }
    }

    SociRecordsStore::Opened open(int version = kRecordsSchemaVersion) { return openAt(m_connection, version); }
    SociRecordsStore::Opened openAt(const std::string &connection, int version = kRecordsSchemaVersion)
    {
        return GetParam() == Engine::PostgreSQL ? SociRecordsStore::openPostgreSQL(connection, version)
                                                : SociRecordsStore::openSQLite(connection, version);
    }
    // Another new, empty database beside the test's own.
    std::string freshConnection()
    {
        if (GetParam() == Engine::PostgreSQL) {
            std::string reason;
            return PostgresServer::shared(reason)->freshDatabase();
        }
        return (m_dir.path() / ("Records-" + std::to_string(++m_files) + ".sqlite")).string();
    }
    // `count` players named "Player" and a scattered number, each with one
    // address "10.x.y.z:28960", filled inside the database.
    void fill(SociRecordsStore &store, int count)
    {
        const std::string numbers =
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(count) + ") ";
        const std::string scattered = "((id * 2654435761) % 1000000007)";
        for (const std::string &sql : {
                 numbers + "INSERT INTO players (guid, first_seen, last_seen) SELECT '' || (1000000 + i), i, i FROM n",
                 "INSERT INTO player_names (player_id, raw, plain, first_seen, last_seen) SELECT id, 'Player' || " +
                     scattered + ", 'Player' || " + scattered + ", id, id FROM players",
                 std::string("INSERT INTO player_addresses (player_id, address, first_seen, last_seen) "
                             "SELECT id, '10.' || (id % 250) || '.' || (id / 250 % 250) || '.1:28960', id, id "
                             "FROM players"),
             })
            ASSERT_TRUE(store.executeStatement(sql).ok) << store.lastError();
    }
    std::unique_ptr<SociRecordsStore> store(int version = kRecordsSchemaVersion)
    {
        auto opened = open(version);
        EXPECT_TRUE(opened.store) << opened.error;
        return std::move(opened.store);
    }

    TempDir m_dir;
    std::string m_connection;
    int m_files = 0;
};

Strings rawNames(const PlayerRecord &player)
{
    Strings names;
    for (const auto &name : player.names)
        names.push_back(name.raw);
    return names;
}

Strings guids(const std::vector<PlayerRecord> &players)
{
    Strings result;
    for (const auto &player : players)
        result.push_back(player.guid);
    std::sort(result.begin(), result.end());
    return result;
}

TEST_P(RecordsStoreTest, MigratesAnEmptyDatabaseOnceAndKeepsForeignKeys)
{
    {
        auto s = store();
        ASSERT_TRUE(s);
        EXPECT_EQ(s->schemaVersion(), kRecordsSchemaVersion);
        EXPECT_EQ(s->notice(), ""); // a file, or a server on this machine
        // A name of a player who does not exist is refused.
        EXPECT_FALSE(s->executeStatement("INSERT INTO player_names (player_id, raw, plain, first_seen, last_seen) "
                                         "VALUES (999, 'x', 'x', 0, 0)")
                         .ok);
    }
    auto again = store();
    ASSERT_TRUE(again);
    EXPECT_EQ(again->schemaVersion(), kRecordsSchemaVersion);
}

// What the previous version of the schema holds survives the migration and
// is found by the search index that came with it.
TEST_P(RecordsStoreTest, MigratesFromThePreviousVersion)
{
    {
        auto old = store(kRecordsSchemaVersion - 1);
        ASSERT_TRUE(old);
        EXPECT_EQ(old->schemaVersion(), kRecordsSchemaVersion - 1);
        ASSERT_TRUE(old->recordRefresh("192.0.2.1:28960", {{"1111", "^1Old^7Timer", "198.51.100.1:28960"}}, 100).ok);
        ASSERT_TRUE(old->executeStatement("INSERT INTO bans (server, guid, name, reason, set_by, set_at) VALUES "
                                          "('192.0.2.1:28960', '1111', 'OldTimer', 'camping', 'admin', 100)")
                        .ok);
        ASSERT_TRUE(old->executeStatement("INSERT INTO actions (at, login, server, what, guid, name, reason, duration, "
                                          "result) VALUES (100, 'admin', '192.0.2.1:28960', 'ban', '1111', "
                                          "'OldTimer', 'camping', 0, 'ok')")
                        .ok);
    }
    auto s = store();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->schemaVersion(), kRecordsSchemaVersion);
    const auto found = s->searchPlayers("oldtim");
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(rawNames(found[0]), Strings{"^1Old^7Timer"});
    const auto bans = s->activeBans("192.0.2.1:28960", 200);
    ASSERT_EQ(bans.size(), 1u);
    EXPECT_EQ(bans[0].reason, "camping");
    EXPECT_EQ(bans[0].liftedBy, "");
    // A ban from before scopes holds on its own server only.
    EXPECT_EQ(bans[0].scope, BanScope::ThisServer);
    EXPECT_TRUE(s->activeBans("192.0.2.9:28960", 200).empty());
    const auto actions = s->actions({});
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(actions[0].reason, "camping");
    EXPECT_EQ(actions[0].scope, "");
    EXPECT_TRUE(s->serverHistory("192.0.2.1:28960", 0, 1000).empty());
}

// Every read of a server is kept and read back by server and time window,
// oldest first, an unanswered one without a reply time; reads older than
// the time kept go as new ones come.
TEST_P(RecordsStoreTest, ServerReadsAreReadBackInTheirWindowAndPruned)
{
    auto s = store();
    ASSERT_TRUE(s);
    const RecordTime day = 24 * 3600;
    auto read = [](const std::string &server, RecordTime at, bool answering) {
        ServerReadRecord r;
        r.server = server;
        r.at = at;
        r.answering = answering;
        r.state = answering ? "Answering" : "Not answering";
        if (answering) {
            r.players = 12;
            r.bots = 2;
            r.maxPlayers = 18;
            r.map = "mp_nuked";
            r.gametype = "tdm";
            r.replyMilliseconds = 42;
        }
        return r;
    };
    const RecordTime start = 100 * day;
    // Given out of order: read back in time order.
    for (const RecordTime at : {start + 120, start, start + 60})
        ASSERT_TRUE(s->recordServerRead(read("192.0.2.1:28960", at, at != start + 60)).ok) << s->lastError();
    ASSERT_TRUE(s->recordServerRead(read("192.0.2.9:28960", start + 30, true)).ok);

    const auto all = s->serverHistory("192.0.2.1:28960", start, start + 121);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0], read("192.0.2.1:28960", start, true));
    EXPECT_EQ(all[1], read("192.0.2.1:28960", start + 60, false));
    EXPECT_EQ(all[1].replyMilliseconds, std::nullopt);
    EXPECT_EQ(all[2].at, start + 120);
    // The window's end is not in it; a server reached by name is its address.
    EXPECT_EQ(s->serverHistory("192.0.2.1:28960", start + 1, start + 120).size(), 1u);
    EXPECT_EQ(s->serverHistory("192.0.2.9:28960", 0, start + day).size(), 1u);

    // A read 30 days and more after the first ones drops them, for its server only.
    const RecordTime later = start + RecordsStore::kServerReadKeepSeconds + 61;
    ASSERT_TRUE(s->recordServerRead(read("192.0.2.1:28960", later, true)).ok);
    const auto kept = s->serverHistory("192.0.2.1:28960", 0, later + 1);
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].at, start + 120);
    EXPECT_EQ(s->serverHistory("192.0.2.9:28960", 0, later + 1).size(), 1u);
}

// A ban for every server holds on every server, also once it has run out
// and been lifted; a ban for one server holds there only.
TEST_P(RecordsStoreTest, ABanForEveryServerHoldsOnEveryServer)
{
    auto s = store();
    ASSERT_TRUE(s);
    ConsoleBan everywhere{0, "a:1", "11", "Bob", "cheat", "ann", 100, 500, {}, {}, BanScope::EveryServer};
    ConsoleBan here{0, "a:1", "22", "Cy", "spam", "ann", 100, {}, {}, {}};
    ASSERT_TRUE(s->addBan(everywhere).ok);
    ASSERT_TRUE(s->addBan(here).ok);
    auto guids = [](const std::vector<ConsoleBan> &bans) {
        Strings result;
        for (const auto &b : bans)
            result.push_back(b.guid + (b.scope == BanScope::EveryServer ? " every" : " this"));
        return result;
    };
    EXPECT_EQ(guids(s->activeBans("a:1", 200)), (Strings{"11 every", "22 this"}));
    EXPECT_EQ(guids(s->activeBans("b:2", 200)), Strings{"11 every"});
    EXPECT_EQ(guids(s->activeBans("", 200)), (Strings{"11 every", "22 this"}));
    EXPECT_EQ(guids(s->liftExpiredBans(500)), Strings{"11 every"});
    EXPECT_TRUE(s->activeBans("b:2", 600).empty());
}

TEST_P(RecordsStoreTest, RefreshesRecordNamesAddressesServersAndTimes)
{
    auto s = store();
    ASSERT_TRUE(s);
    ASSERT_TRUE(s->recordRefresh("192.0.2.1:28960",
                                 {{"1111", "^1Bob^7", "198.51.100.1:28960"}, {"2222", "Ann", "198.51.100.2:28960"}},
                                 100)
                    .ok);
    // Bob comes back under another name from another address, on another server.
    ASSERT_TRUE(s->recordRefresh("192.0.2.2:28961", {{"1111", "Robert", "203.0.113.9:28960"}}, 200).ok);
    ASSERT_TRUE(s->recordRefresh("192.0.2.2:28961", {{"1111", "Robert", "203.0.113.9:28960"}}, 300).ok);

    const auto byName = s->searchPlayers("BOB");
    ASSERT_EQ(byName.size(), 1u);
    const PlayerRecord &bob = byName[0];
    EXPECT_EQ(bob.guid, "1111");
    EXPECT_EQ(bob.firstSeen, 100);
    EXPECT_EQ(bob.lastSeen, 300);
    EXPECT_EQ(rawNames(bob), (Strings{"Robert", "^1Bob^7"}));
    EXPECT_EQ(bob.names[1].plain, "Bob");
    EXPECT_EQ(bob.addresses, (Strings{"203.0.113.9:28960", "198.51.100.1:28960"}));
    EXPECT_EQ(bob.servers, (Strings{"192.0.2.2:28961", "192.0.2.1:28960"}));

    // Colour codes split no name: "^1Bob^7" is found by "bob".
    EXPECT_EQ(guids(s->searchPlayers("ob")), (Strings{"1111"}));
    EXPECT_EQ(guids(s->searchPlayers("2222")), (Strings{"2222"}));
    EXPECT_EQ(guids(s->searchPlayers("198.51.100.")), (Strings{"1111", "2222"}));
    EXPECT_EQ(guids(s->searchPlayers("203.0")), (Strings{"1111"}));
    EXPECT_TRUE(s->searchPlayers("nobody").empty());

    // One GUID twice in one reply (the engine does not stop it; a player
    // back while his old slot is a zombie comes with another port) is one
    // player, and each of his names and addresses is written once.
    ASSERT_TRUE(s->recordRefresh("192.0.2.1:28960",
                                 {{"3333", "Cy", "1.1.1.1:1"},
                                  {"3333", "Cy", "1.1.1.1:1"},
                                  {"3333", "Cy", "1.1.1.2:1"},
                                  {"3333", "Cyd", "1.1.1.2:1"}},
                                 400)
                    .ok)
        << s->lastError();
    const auto cy = s->searchPlayers("3333");
    ASSERT_EQ(cy.size(), 1u);
    EXPECT_EQ(cy[0].names.size(), 2u);
    EXPECT_EQ(cy[0].addresses.size(), 2u);
    EXPECT_TRUE(s->searchPlayers("").empty());
}

// Quotes, wildcards and SQL in names and searches are plain text.
TEST_P(RecordsStoreTest, OutsideTextIsOnlyEverAValue)
{
    auto s = store();
    ASSERT_TRUE(s);
    const std::string hostile = "x'); DROP TABLE players; --";
    ASSERT_TRUE(
        s->recordRefresh(
             "srv",
             {{"1", hostile, "a"}, {"2", "a_b", "b"}, {"3", "axb", "c"}, {"4", "50%off", "d"}, {"5", "500ff", "e"}}, 10)
            .ok);
    EXPECT_EQ(guids(s->searchPlayers("DROP TABLE")), Strings{"1"});
    EXPECT_EQ(guids(s->searchPlayers("'); DROP")), Strings{"1"});
    EXPECT_EQ(guids(s->searchPlayers("a_b")), Strings{"2"});
    EXPECT_EQ(guids(s->searchPlayers("0%o")), Strings{"4"});
    EXPECT_EQ(guids(s->searchPlayers("%")), Strings{"4"});
    EXPECT_EQ(guids(s->searchPlayers("_")), Strings{"2"});

    ActionRecord action{0, 50, "ad'min", "srv", "kick", "1", hostile, "it's \"bad\"", 0, "1:x kicked"};
    ASSERT_TRUE(s->recordAction(action).ok);
    const auto actions = s->actions({});
    ASSERT_EQ(actions.size(), 1u);
    action.id = actions[0].id;
    EXPECT_EQ(actions[0], action);
}

TEST_P(RecordsStoreTest, ActionsAreFilteredByServerDateAndPlayer)
{
    auto s = store();
    ASSERT_TRUE(s);
    const std::vector<ActionRecord> all{
        {0, 100, "ann", "a:1", "kick", "11", "Bob", "spam", 0, "ok"},
        {0, 200, "ann", "b:2", "tempban", "22", "Cy", "", 7200, "ok"},
        {0, 300, "dan", "a:1", "ban", "11", "Bob", "cheat", 0, "ok"},
    };
    for (const auto &a : all)
        ASSERT_TRUE(s->recordAction(a).ok);
    auto whats = [](const std::vector<ActionRecord> &list) {
        Strings result;
        for (const auto &a : list)
            result.push_back(a.what);
        return result;
    };
    EXPECT_EQ(whats(s->actions({})), (Strings{"ban", "tempban", "kick"}));
    auto filter = [](std::string server, std::optional<RecordTime> from, std::optional<RecordTime> to,
                     std::string guid = {}, int limit = 1000) {
        return ActionFilter{std::move(server), from, to, std::move(guid), limit};
    };
    EXPECT_EQ(whats(s->actions(filter("a:1", {}, {}))), (Strings{"ban", "kick"}));
    EXPECT_EQ(whats(s->actions(filter("", 150, 300))), Strings{"tempban"});
    EXPECT_EQ(whats(s->actions(filter("", {}, {}, "11"))), (Strings{"ban", "kick"}));
    EXPECT_EQ(whats(s->actions(filter("", {}, {}, "", 1))), Strings{"ban"});
    EXPECT_EQ(s->actions(filter("b:2", {}, {})).at(0).durationSeconds, 7200);

    // Pages and counts: the same filter, the next rows, the whole number.
    ActionFilter page = filter("", {}, {}, "", 2);
    EXPECT_EQ(whats(s->actions(page)), (Strings{"ban", "tempban"}));
    page.offset = 2;
    EXPECT_EQ(whats(s->actions(page)), Strings{"kick"});
    EXPECT_EQ(s->countActions(page), 3);
    EXPECT_EQ(s->countActions(filter("a:1", {}, {})), 2);
    EXPECT_EQ(s->countActions(filter("", 150, 300, "22")), 1);

    // One player's list, or one server's, is read through its index.
    const std::string byPlayer = s->explainActions(filter("", {}, {}, "11"));
    EXPECT_NE(byPlayer.find("actions_guid"), std::string::npos) << byPlayer;
    const std::string byServer = s->explainActions(filter("a:1", {}, {}));
    EXPECT_NE(byServer.find("actions_server_at"), std::string::npos) << byServer;
}

TEST_P(RecordsStoreTest, BansRunOutAndAreLifted)
{
    auto s = store();
    ASSERT_TRUE(s);
    ConsoleBan temporary{0, "a:1", "11", "Bob", "spam", "ann", 100, 100 + 7200, {}, {}};
    ConsoleBan permanent{0, "a:1", "22", "Cy", "cheat", "dan", 150, {}, {}, {}};
    ConsoleBan elsewhere{0, "b:2", "33", "Di", "", "dan", 150, {}, {}, {}};
    ASSERT_TRUE(s->addBan(temporary).ok);
    ASSERT_TRUE(s->addBan(permanent).ok);
    ASSERT_TRUE(s->addBan(elsewhere).ok);
    EXPECT_NE(temporary.id, permanent.id);

    auto banned = [](const std::vector<ConsoleBan> &bans) {
        Strings result;
        for (const auto &b : bans)
            result.push_back(b.guid);
        return result;
    };
    EXPECT_EQ(banned(s->activeBans("a:1", 1000)), (Strings{"11", "22"}));
    EXPECT_EQ(banned(s->activeBans("", 1000)), (Strings{"11", "22", "33"}));
    EXPECT_TRUE(s->liftExpiredBans(7299).empty());

    const auto expired = s->liftExpiredBans(7300);
    ASSERT_EQ(banned(expired), Strings{"11"});
    EXPECT_EQ(expired[0].liftedBy, "expired");
    EXPECT_TRUE(s->liftExpiredBans(8000).empty());
    EXPECT_EQ(banned(s->activeBans("a:1", 7300)), Strings{"22"});

    ASSERT_TRUE(s->liftBan(permanent.id, "ann", 8000).ok);
    EXPECT_TRUE(s->activeBans("a:1", 8000).empty());
    EXPECT_EQ(banned(s->activeBans("", 8000)), Strings{"33"});
}

// One server reached by name and by address is one server: one ban list,
// one set of actions, with the names typed as its labels.
TEST_P(RecordsStoreTest, AServerIsKnownByItsAddress)
{
    auto s = store();
    ASSERT_TRUE(s);
    ASSERT_TRUE(s->recordRefresh("localhost:28960", {{"1", "Ann", "a"}}, 10).ok);
    ASSERT_TRUE(s->recordRefresh("127.0.0.1:28960", {{"1", "Ann", "a"}}, 20).ok);
    const auto ann = s->searchPlayers("1");
    ASSERT_EQ(ann.size(), 1u);
    EXPECT_EQ(ann[0].servers, Strings{"127.0.0.1:28960"});
    EXPECT_EQ(s->serverLabels("127.0.0.1:28960"), Strings{"localhost:28960"});

    ConsoleBan ban{0, "localhost:28960", "1", "Ann", "", "dan", 10, {}, {}, {}};
    ASSERT_TRUE(s->addBan(ban).ok);
    EXPECT_EQ(s->activeBans("127.0.0.1:28960", 30).size(), 1u);
    EXPECT_EQ(s->activeBans("localhost:28960", 30).size(), 1u);
    EXPECT_TRUE(s->activeBans("127.0.0.1:28961", 30).empty());
    ASSERT_TRUE(s->recordAction({0, 40, "dan", "localhost:28960", "kick", "1", "Ann", "", 0, "ok"}).ok);
    ActionFilter byAddress;
    byAddress.server = "127.0.0.1:28960";
    EXPECT_EQ(s->actions(byAddress).size(), 1u);
    // A name that does not resolve is kept as typed.
    ASSERT_TRUE(s->recordRefresh("no-such-host.invalid:1", {{"2", "Bo", "b"}}, 50).ok);
    EXPECT_EQ(s->searchPlayers("2").at(0).servers, Strings{"no-such-host.invalid:1"});
}

// Consoles that open a new database at the same moment, or one of the
// previous version, all open it, and the schema is migrated once.
TEST_P(RecordsStoreTest, StoresMigratingTogetherAllOpen)
{
    for (const int stores : {2, 4}) {
        for (const int from : {0, kRecordsSchemaVersion - 1}) {
            for (int round = 0; round < 3; ++round) {
                const std::string connection = freshConnection();
                if (from > 0) {
                    auto old = openAt(connection, from);
                    ASSERT_TRUE(old.store) << old.error;
                }
                std::vector<SociRecordsStore::Opened> opened(static_cast<std::size_t>(stores));
                std::latch start(stores);
                std::vector<std::thread> threads;
                for (int i = 0; i < stores; ++i)
                    threads.emplace_back([&, i] {
                        start.arrive_and_wait();
                        opened[std::size_t(i)] = openAt(connection);
                    });
                for (auto &thread : threads)
                    thread.join();
                for (auto &one : opened) {
                    ASSERT_TRUE(one.store) << stores << " stores from version " << from << ": " << one.error;
                    EXPECT_EQ(one.store->schemaVersion(), kRecordsSchemaVersion);
                }
                ASSERT_TRUE(opened[0].store->recordRefresh("s:1", {{"1", "Ann", "a"}}, 1).ok);
                EXPECT_EQ(opened.back().store->searchPlayers("Ann").size(), 1u);
            }
        }
    }
}

// Two consoles lifting the bans that ran out at the same moment: each ban
// is lifted, and reported, by exactly one of them; a ban lifted by hand
// once is not lifted again.
TEST_P(RecordsStoreTest, ABanIsLiftedByOneStoreOnly)
{
    auto first = store();
    auto second = store();
    ASSERT_TRUE(first && second);
    constexpr int kBans = 300;
    RecordTime expiry = 1000;
    for (int round = 0; round < 3; ++round, expiry += 1000) {
        for (int i = 0; i < kBans; ++i) {
            ConsoleBan ban{0, "a:1", std::to_string(i), "P", "", "ann", expiry - 500, expiry, {}, {}};
            ASSERT_TRUE(first->addBan(ban).ok);
        }
        std::vector<ConsoleBan> lifted[2];
        std::latch start(2);
        std::thread other([&] {
            start.arrive_and_wait();
            lifted[1] = second->liftExpiredBans(expiry);
        });
        start.arrive_and_wait();
        lifted[0] = first->liftExpiredBans(expiry);
        other.join();
        EXPECT_TRUE(first->lastError().empty() && second->lastError().empty())
            << first->lastError() << second->lastError();
        std::set<std::int64_t> ids;
        for (const auto &list : lifted) {
            for (const ConsoleBan &ban : list) {
                EXPECT_TRUE(ids.insert(ban.id).second) << "ban " << ban.id << " lifted twice";
                EXPECT_EQ(ban.liftedBy, "expired");
            }
        }
        EXPECT_EQ(ids.size(), std::size_t(kBans));
        EXPECT_TRUE(first->activeBans("", expiry - 1).empty());
    }

    ConsoleBan ban{0, "a:1", "77", "P", "", "ann", 10, {}, {}, {}};
    ASSERT_TRUE(first->addBan(ban).ok);
    EXPECT_TRUE(first->liftBan(ban.id, "ann", 20).ok);
    const RecordsResult again = second->liftBan(ban.id, "dan", 21);
    EXPECT_FALSE(again.ok);
    EXPECT_EQ(again.error, RecordsStore::kBanLiftedAlready);
}

// Every character of a search is literal, short or long, on both engines,
// even with many names that the text would match as a pattern.
TEST_P(RecordsStoreTest, SearchTextIsLiteral)
{
    auto s = store();
    ASSERT_TRUE(s);
    std::vector<PlayerSighting> crowd;
    for (int i = 0; i < 250; ++i)
        crowd.push_back({"9" + std::to_string(1000 + i), "Sniper" + std::to_string(i % 10) + "x", "10.9.9.9:1"});
    ASSERT_TRUE(s->recordRefresh("s:1", crowd, 10).ok);
    ASSERT_TRUE(s->recordRefresh("s:1",
                                 {{"1", "Sniper_", "a"},
                                  {"2", "Back\\slash", "b"},
                                  {"3", "Backslash", "c"},
                                  {"4", "100%", "d"},
                                  {"5", "Say \"hi\"", "e"},
                                  {"6", "O'Neil", "f"}},
                                 20)
                    .ok);
    const std::vector<std::pair<std::string, Strings>> cases{
        {"Sniper_", {"1"}}, {"r_", {"1"}},        {"_", {"1"}},     {"k\\s", {"2"}},     {"\\", {"2"}},
        {"0%", {"4"}},      {"%", {"4"}},         {"\"hi", {"5"}}, {"y \"", {"5"}},    {"'N", {"6"}},
        {"SNIPER_", {"1"}}, {"backslash", {"3"}}, {"*", {}},        {"Sniper%", {}},
    };
    for (const auto &[text, expected] : cases)
        EXPECT_EQ(guids(s->searchPlayers(text)), expected) << text;
}

// The searches go through their indexes whatever statistics the planner
// has: none, or those of an ANALYZE that a user may run.
TEST_P(RecordsStoreTest, SearchesUseTheirIndexesWithAndWithoutStatistics)
{
    auto s = store();
    ASSERT_TRUE(s);
    fill(*s, 20000);
    const bool sqlite = GetParam() == Engine::SQLite;
    // On SQLite the index drives each search: the full-text index first
    // and the names read by key, never every name asked of the index.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"ayer123",
         sqlite ? "SCAN s VIRTUAL TABLE INDEX 0:M0\nSEARCH n USING INTEGER PRIMARY KEY" : "player_names_plain_trgm"},
        {"ay", sqlite ? "SCAN player_names USING INDEX player_names_last_seen" : "player_names_last_seen"},
        {"10.1", sqlite ? "SEARCH a USING INDEX player_addresses_address" : " player_addresses_"},
    };
    // A PostgreSQL table this small is read faster whole than through an
    // index, and its planner rightly does so (the benchmark shows the plans
    // of a million players): there the check is that an index can serve
    // each search at all, as a condition that hides the index would not.
    if (!sqlite) {
        ASSERT_TRUE(s->executeStatement("SET enable_seqscan = off").ok);
    }
    for (const char *statistics : {"", "ANALYZE"}) {
        if (*statistics) {
            ASSERT_TRUE(s->executeStatement(statistics).ok);
        }
        for (const auto &[text, index] : cases) {
            const std::string plan = s->explainSearch(text);
            EXPECT_NE(plan.find(index), std::string::npos) << text << " " << statistics << ":\n" << plan;
        }
        EXPECT_EQ(s->searchPlayers("ayer").size(), 200u);
        EXPECT_EQ(s->searchPlayers("10.1").size(), 200u);
    }
}

// A database on the network without TLS is said once; TLS, a socket or
// this machine say nothing.
TEST(RecordsNotice, ANetworkWithoutTlsIsSaid)
{
    for (const char *host : {"", "/var/run/postgresql", "localhost", "127.0.0.1", "::1"})
        EXPECT_EQ(unencryptedNetworkNotice(host, false), "") << host;
    EXPECT_EQ(unencryptedNetworkNotice("db.example.org", true), "");
    EXPECT_NE(unencryptedNetworkNotice("db.example.org", false).find("on db.example.org is reached over the network "
                                                                     "without TLS"),
              std::string::npos);
    EXPECT_NE(unencryptedNetworkNotice("192.0.2.4", false).find("sslmode=require"), std::string::npos);
}

std::string engineName(const ::testing::TestParamInfo<Engine> &info)
{
    return info.param == Engine::SQLite ? "SQLite" : "PostgreSQL";
}

INSTANTIATE_TEST_SUITE_P(Engines, RecordsStoreTest, ::testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

} // namespace
} // namespace vx::test
