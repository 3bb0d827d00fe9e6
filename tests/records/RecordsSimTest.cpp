// Checked actions and the console's bans against the simulated server over
// real UDP: what arrives at the server is read back from its transcript.
#include "fakes/SimConnectionTest.h"

#include "fakes/MemoryPreferences.h"
#include "fakes/TempPaths.h"
#include "players/PlayerListController.h"
#include "players/PlayersFakes.h"
#include "records/CheckedPlayerActions.h"
#include "records/ConsoleBanKeeper.h"
#include "records/FleetBanEnforcer.h"
#include "players/TeamStatus.h"
#include "RecordsRig.h"
#include "records/SociRecordsStore.h"

#include <gtest/gtest.h>

namespace vx::test {
namespace {

using namespace std::chrono_literals;
using Strings = std::vector<std::string>;

// After the first teamstatus Bob leaves slot 5 and Mallory takes it.
constexpr const char *kScript = "players none\n"
                                "set sv_kickBanTime 300\n"
                                "player 3 Ann address=192.0.2.3:28960 guid=3333\n"
                                "player 5 Bob address=192.0.2.5:28960 guid=5555\n"
                                "after 1 leave 5\n"
                                "after 1 join 5 Mallory address=203.0.113.5:28960 guid=6666\n";

class RecordsSimTest : public SimConnectionTest {
protected:
    static constexpr const char *kPassword = "simsecret";

    // The order matters: the handshake is counted once connected, so received() starts with the
    // first command of the test. The records come last and are then handed to checked and keeper,
    // which were built before this body ran.
    RecordsSimTest()
    {
        startServer(kPassword, {}, kScript);
        connect(kPassword);
        EXPECT_TRUE(server.isConnected());
        tabs.selected = MainTab::Players;
        handshakeLines = transcript().size();
        auto opened = SociRecordsStore::openSQLite(dir.path() / "Records.sqlite");
        EXPECT_TRUE(opened.store) << opened.error;
        store = std::move(opened.store);
        records = asyncRecordsOn(dir.path() / "Records.sqlite", scheduler, alerts, [this] { return now; });
        checked.setRecords(records.get());
        keeper.setRecords(records.get());
    }

    Strings names() const
    {
        Strings result;
        for (const auto &row : table.rows)
            result.push_back(row.name);
        return result;
    }
    RecordsContext context()
    {
        // The null stands for the records, which do not exist yet when the member initialisers
        // call this; the constructor passes them on through setRecords().
        return {server,
                table,
                list,
                alerts,
                scheduler,
                nullptr,
                "tester",
                [this] { return serverName(); },
                [this] { return now; }};
    }

    TempDir dir;
    MemoryPreferences prefs;
    Strings received() const { return transcriptAfter(handshakeLines); }
    // "host:port" as the connection knows the server.
    std::string serverName() const { return server.host() + ":" + std::to_string(server.port()); }

    std::size_t handshakeLines = 0;
    FakePlayerTable table;
    // The tab list is tested for being empty before the selected tab is asked for. The constructor
    // selects the Players tab, which this condition needs to count the list as shown.
    PlayerListController list{server, table, scheduler, prefs,
                              [this] { return !tabs.tabs().empty() && tabs.selectedTab() == MainTab::Players; }};
    RecordTime now = 5000;
    std::unique_ptr<SociRecordsStore> store;
    std::unique_ptr<AsyncRecords> records;
    // Both are built from context(), so they stay below the table and the list it refers to. Being
    // last, they are also destroyed first, while the records still exist.
    CheckedPlayerActions checked{context()};
    ConsoleBanKeeper keeper{context()};
};

TEST_F(RecordsSimTest, ASlotTakenOverBeforeTheKickGetsNothing)
{
    // This is the first teamstatus, the one the script waits for: the table still shows Bob while
    // slot 5 goes to Mallory.
    list.updatePlayerList();
    EXPECT_EQ(names(), (Strings{"Ann", "Bob"}));
    table.selectByName({"Bob"});

    // The action reads the list again before it sends anything. It finds GUID 6666 where 5555 was
    // selected and stops, so the transcript holds two teamstatus and no kick.
    checked.actOnSelection(PlayerActionKind::Kick, {"spam", {}});
    EXPECT_EQ(received(), (Strings{"teamstatus", "teamstatus"}));
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_EQ(alerts.shown[0].title, "Player Changed");
    EXPECT_NE(alerts.shown[0].text.find("Slot 5 (Bob): Mallory (GUID 6666) holds it now"), std::string::npos);

    // The table catches up with the server once the clock moves on.
    scheduler.advance(5s);
    EXPECT_EQ(names(), (Strings{"Ann", "Mallory"}));
    settle(*records, scheduler);
    // Nothing was sent to the server, so nothing may stand in the action log. The settle before it
    // gives a wrongly queued write the time to arrive.
    EXPECT_TRUE(store->actions({}).empty());
}

TEST_F(RecordsSimTest, AKickWithAReasonReachesThePlayerAndIsChecked)
{
    list.updatePlayerList();
    table.selectByName({"Ann"});
    // The reason tries to close its own quotes and start a second command. Its double quotes are
    // sent as single ones, so the semicolon stays inside one quoted argument.
    checked.actOnSelection(PlayerActionKind::TempBan, {"say \"sorry\"; kick all", 86400});
    scheduler.advance(1s);
    // The second teamstatus confirms that Ann still holds slot 3 before the ban; the third, within
    // the second, shows whether she left.
    EXPECT_EQ(received(),
              (Strings{"teamstatus", "teamstatus", "tempbanclient 3 \"say 'sorry'; kick all\"", "teamstatus"}));
    // Nobody else went with her: the reason could not start "kick all".
    EXPECT_EQ(names(), Strings{"Mallory"});
    EXPECT_TRUE(alerts.shown.empty());

    settle(*records, scheduler);
    const auto recorded = store->actions({});
    ASSERT_EQ(recorded.size(), 1u);
    // The server's own answer comes first and the outcome of the check follows on the next line.
    EXPECT_EQ(recorded[0].result, "3:Ann say 'sorry'; kick all\nAnn (guid 3333) was kicked by the server");
    // The temporary ban is also kept as a ban of the console, under Ann's GUID and this server's
    // name.
    const auto bans = store->activeBans(serverName(), now);
    ASSERT_EQ(bans.size(), 1u);
    EXPECT_EQ(bans[0].guid, "3333");
    // The refreshes are on record: Ann, Bob and Mallory were all seen here.
    EXPECT_EQ(store->searchPlayers("192.0.2.").size(), 2u);
    // Mallory's address begins with 203.0.113., outside the search above, so she is looked up by
    // name, in lower case.
    EXPECT_EQ(store->searchPlayers("mallory").size(), 1u);
}

// A server read by the overview alone: a ban for every server set on
// another one is enforced through its connection; a ban for that other
// server is not.
TEST_F(RecordsSimTest, ABanForEveryServerSetElsewhereIsEnforcedHere)
{
    // Both bans were set on another server and have no end. They differ in scope, which alone
    // decides that Ann's reaches this server and Bob's does not.
    ConsoleBan everywhere{0, "192.0.2.77:28960", "3333", "Ann", "wallhack", "dan", 100, {}, {}, {},
                          BanScope::EveryServer};
    ConsoleBan there{0, "192.0.2.77:28960", "5555", "Bob", "spam", "dan", 100, {}, {}, {}};
    ASSERT_TRUE(store->addBan(everywhere).ok);
    ASSERT_TRUE(store->addBan(there).ok);
    // Sent straight through the connection, without the player list. It is the first teamstatus in
    // the transcript, and its text still names Bob in slot 5.
    const RConReply read = server.sendCommand("teamstatus");
    ASSERT_TRUE(read.ok());

    FleetBanEnforcer enforcer(*records, "tester", [this] { return now; });
    std::vector<ActionRecord> recorded;
    // The active bans come from the records thread, so recorded is filled only during the settle
    // below.
    enforcer.enforce(serverName(), parseTeamStatus(read.text), server,
                     [&](const std::vector<ActionRecord> &r) { recorded = r; });
    settle(*records, scheduler);
    // The enforcer reads the list once more before it kicks. Bob was in the status it was given,
    // yet no command names his slot 5.
    EXPECT_EQ(received(), (Strings{"teamstatus", "teamstatus", "clientkick 3 \"wallhack\""}));
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_EQ(recorded[0].result, "3:Ann wallhack");
    const auto kept = store->actions({});
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].server, serverName());
    EXPECT_EQ(kept[0].what, "enforce");
}

} // namespace
} // namespace vx::test
