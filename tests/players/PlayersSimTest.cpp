// The Players tab's logic against the simulated server over real UDP: what
// arrives at the server is read back from its transcript.
#include "fakes/SimConnectionTest.h"

#include "fakes/MemoryPreferences.h"
#include "players/PlayerCommands.h"
#include "players/PlayerListController.h"
#include "PlayersFakes.h"

#include <gtest/gtest.h>

namespace vx::test {
namespace {

using namespace std::chrono_literals;
using Strings = std::vector<std::string>;

constexpr const char *kPassword = "simsecret";

// Four players; between the first and the second teamstatus Bob leaves, Ann
// reconnects from another address and Dan joins (still connecting).
constexpr const char *kScript = "players none\n"
                                "player 3 Ann address=192.0.2.3:28960 team=1 score=5\n"
                                "player 5 Bob address=192.0.2.5:28960 team=2 score=12\n"
                                "player 7 \"Cleo the Third\" address=198.51.100.7:40000 team=1\n"
                                "player 8 Eve address=192.0.2.8:28960\n"
                                "after 1 leave 5\n"
                                "after 1 reconnect 3 192.0.2.33:28960\n"
                                "after 1 join 9 Dan ping=CNCT\n";

class PlayersSimTest : public SimConnectionTest {
protected:
    PlayersSimTest()
    {
        startServer(kPassword, {}, kScript);
        connect(kPassword);
        EXPECT_TRUE(server.isConnected());
        tabs.selected = MainTab::Players;
        handshakeLines = transcript().size();
    }

    // What the server received after the handshake.
    Strings received() const { return transcriptAfter(handshakeLines); }
    Strings names() const
    {
        Strings result;
        for (const auto &row : table.rows)
            result.push_back(row.name);
        return result;
    }

    MemoryPreferences prefs;
    FakePlayerTable table;
    PlayerListController list{server, table, scheduler, prefs,
                              [this] { return !tabs.tabs().empty() && tabs.selectedTab() == MainTab::Players; }};
    PlayerCommands commands{server, table, alerts, list};
    std::size_t handshakeLines = 0;
};

TEST_F(PlayersSimTest, RefreshFollowsJoinsLeavesAndReconnects)
{
    list.updatePlayerList();
    EXPECT_EQ(names(), (Strings{"Ann", "Bob", "Cleo the Third", "Eve"}));
    table.selectByName({"Ann", "Bob", "Eve"});

    list.updatePlayerList();
    EXPECT_EQ(names(), (Strings{"Ann", "Cleo the Third", "Eve", "Dan"}));
    EXPECT_EQ(table.rows.at(0).ipaddress, "192.0.2.33:28960");
    EXPECT_EQ(table.rows.at(3).ping, "CNCT");
    // Bob left and Ann came back from another address: only Eve stays selected.
    EXPECT_EQ(table.selectedNames(), Strings{"Eve"});
    EXPECT_EQ(received(), (Strings{"teamstatus", "teamstatus"}));
    EXPECT_NE(console.output.find("] teamstatus\n"), std::string::npos);
}

TEST_F(PlayersSimTest, KickInTableOrderReportsAClientWhoHasLeft)
{
    list.updatePlayerList();
    list.updatePlayerList(); // Bob has gone since the rows were read
    table.rows.insert(table.rows.begin() + 1, player("5", "Bob", "192.0.2.5:28960"));
    table.selection = {0, 1, 2}; // Ann, Bob (stale), Cleo

    commands.kickPlayerButtonPressed();
    EXPECT_EQ(received(), (Strings{"teamstatus", "teamstatus", "clientkick 3", "clientkick 5", "clientkick 7"}));
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_EQ(alerts.shown[0].title, "Remote Command Failure");
    EXPECT_EQ(alerts.shown[0].text,
              "The following player(s) failed to process the 'clientkick' command: \n  Bob (Client 5 is not active)");

    scheduler.advance(5s);
    EXPECT_EQ(names(), (Strings{"Eve", "Dan"}));
}

TEST_F(PlayersSimTest, NoSelectionAndKickAllDeclinedSendNothing)
{
    list.updatePlayerList();
    commands.kickPlayerButtonPressed();
    commands.sendMessagePanelDidEnd("hello");
    alerts.answers = {false};
    commands.kickAll();
    EXPECT_EQ(received(), Strings{"teamstatus"});

    scheduler.advance(5s); // only the kick's refresh
    EXPECT_EQ(received(), (Strings{"teamstatus", "teamstatus"}));
    EXPECT_EQ(alerts.titles(), Strings{"Please Confirm Command"});
}

TEST_F(PlayersSimTest, MessageAndKickAll)
{
    list.updatePlayerList();
    table.selectByName({"Cleo the Third"});
    commands.sendMessagePanelDidEnd("meet at the flag");
    alerts.answers = {true};
    commands.kickAll();
    scheduler.advance(5s);
    EXPECT_EQ(received(), (Strings{"teamstatus", "tell 7 meet at the flag", "kick all", "teamstatus"}));
    EXPECT_TRUE(table.rows.empty());
    EXPECT_EQ(alerts.titles(), Strings{"Please Confirm Command"});
}

} // namespace
} // namespace vx::test
