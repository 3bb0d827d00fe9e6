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
    explicit PlayersSimTest(const char *script = kScript)
    {
        startServer(kPassword, {}, script);
        connect(kPassword);
        EXPECT_TRUE(server.isConnected());
        tabs.selected = MainTab::Players;
        handshakeLines = transcript().size();
    }

    // What the server received after the handshake.
    Strings received() const { return transcriptAfter(handshakeLines); }
    Strings delivered() const
    {
        Strings messages;
        sim->server().inspect([&](const SimState &state) { messages = state.messages(); });
        return messages;
    }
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
    // All three kicks in one request, each with its own result.
    EXPECT_EQ(received(), (Strings{"teamstatus", "teamstatus", "clientkick 3;clientkick 5;clientkick 7"}));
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
    EXPECT_EQ(received(), (Strings{"teamstatus", "tell 7 \"meet at the flag\"", "kick all", "teamstatus"}));
    EXPECT_TRUE(table.rows.empty());
    EXPECT_EQ(alerts.titles(), Strings{"Please Confirm Command"});
}

// A message cannot end its own command: neither a ';' nor a double quote in
// it lets "clientkick" run.
TEST_F(PlayersSimTest, MessagesCannotRunCommands)
{
    list.updatePlayerList();
    table.selectByName({"Cleo the Third"});
    commands.sendMessagePanelDidEnd("meet at the flag; clientkick 8");
    commands.sendMessagePanelDidEnd("\"; clientkick 8; \"");
    commands.sendMessagePanelDidEnd("a\\\"; clientkick 8; \\\"");
    list.updatePlayerList();
    EXPECT_EQ(delivered(), (Strings{"tell 7: meet at the flag; clientkick 8", "tell 7: '; clientkick 8; '",
                                    "tell 7: a\\'; clientkick 8; \\'"}));
    EXPECT_EQ(names(), (Strings{"Ann", "Cleo the Third", "Eve", "Dan"}));
    EXPECT_TRUE(alerts.shown.empty());
}

// Rows the engine prints without a blank between address and qport, names
// empty or of colour codes alone, and the refusals of bans it will not do.
constexpr const char *kAwkwardScript = "players none\n"
                                       "banned 8888\n"
                                       "player 4 Glued address=123.123.123.123:40000 qport=-23456 team=2 guid=4242\n"
                                       "player 5 \"\" address=192.0.2.5:28960 team=1 guid=5555\n"
                                       "player 6 ^1^2 address=123.123.123.123:40001 qport=-23455 guid=6666\n"
                                       "player 7 Raptor bot team=3\n"
                                       "player 9 Dupe guid=8888 address=192.0.2.9:28960\n";

class PlayersAwkwardSimTest : public PlayersSimTest {
protected:
    PlayersAwkwardSimTest() : PlayersSimTest(kAwkwardScript) {}
};

TEST_F(PlayersAwkwardSimTest, EveryPlayerShowsAndRefusedBansAreReported)
{
    list.updatePlayerList();
    EXPECT_EQ(names(), (Strings{"Glued", "", "", "Raptor", "Dupe"}));
    ASSERT_EQ(table.rows.size(), 5u);
    EXPECT_EQ(table.rows[0], (PlayerInst{"4", "Glued", "4242", "123.123.123.123:40000", "2", "0", "0", "Glued"}));
    EXPECT_EQ(table.rows[2].ipaddress, "123.123.123.123:40001");
    EXPECT_EQ(table.rows[2].guid, "6666");
    EXPECT_EQ(table.rows[2].rawName, "^1^2");
    EXPECT_EQ(table.rows[3].guid, "0");

    table.rows.push_back(player("40", "Ghost")); // a slot the server does not have
    table.selection = {0, 3, 4, 5};
    commands.banPlayerButtonPressed();
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_EQ(alerts.shown[0].text, "The following player(s) failed to process the 'banclient' command: "
                                    "\n  Raptor (Can't ban user, GUID is 0)"
                                    "\n  Dupe (This GUID (8888) is already banned)"
                                    "\n  Ghost (Bad client slot: 40)");
    scheduler.advance(5s);
    EXPECT_EQ(names(), (Strings{"", "", "Raptor", "Dupe"}));
}

} // namespace
} // namespace vx::test
