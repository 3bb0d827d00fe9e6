// The records store on both engines: the same tests against SQLite in a
// temporary folder and against a PostgreSQL server started for the test.
#include "PostgresServer.h"
#include "fakes/TempPaths.h"
#include "records/SociRecordsStore.h"

#include <gtest/gtest.h>

#include <algorithm>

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

    SociRecordsStore::Opened open(int version = kRecordsSchemaVersion)
    {
        return GetParam() == Engine::PostgreSQL ? SociRecordsStore::openPostgreSQL(m_connection, version)
                                                : SociRecordsStore::openSQLite(m_connection, version);
    }
    std::unique_ptr<SociRecordsStore> store(int version = kRecordsSchemaVersion)
    {
        auto opened = open(version);
        EXPECT_TRUE(opened.store) << opened.error;
        return std::move(opened.store);
    }

    TempDir m_dir;
    std::string m_connection;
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

    // One GUID twice in one reply (the engine does not stop it) is one player.
    ASSERT_TRUE(
        s->recordRefresh("192.0.2.1:28960",
                         {{"3333", "Cy", "1.1.1.1:1"}, {"3333", "Cy", "1.1.1.1:1"}, {"3333", "Cyd", "1.1.1.2:1"}}, 400)
            .ok);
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

std::string engineName(const ::testing::TestParamInfo<Engine> &info)
{
    return info.param == Engine::SQLite ? "SQLite" : "PostgreSQL";
}

INSTANTIATE_TEST_SUITE_P(Engines, RecordsStoreTest, ::testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

} // namespace
} // namespace vx::test
