#include "players/PlayerCommands.h"

#include "fakes/FakeAlerts.h"
#include "fakes/ManualScheduler.h"
#include "fakes/MemoryPreferences.h"
#include "players/PlayerListController.h"
#include "PlayersFakes.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

using namespace std::chrono_literals;
using Strings = std::vector<std::string>;

class PlayerCommandsTest : public ::testing::Test {
protected:
    PlayerCommandsTest()
    {
        table.rows = {test::player("3", "Ann"), test::player("5", "Bob"), test::player("7", "Cleo")};
    }

    test::FakeServer sender;
    test::FakePlayerTable table;
    test::FakeAlerts alerts;
    test::ManualScheduler scheduler;
    test::MemoryPreferences prefs;
    PlayerListController list{sender, table, scheduler, prefs, [] { return true; }};
    PlayerCommands commands{sender, table, alerts, list};
};

TEST_F(PlayerCommandsTest, KickSendsOneCommandPerSelectedPlayerThenRefreshesAfterFiveSeconds)
{
    table.selectByName({"Ann", "Cleo"});
    commands.kickPlayerButtonPressed();
    EXPECT_EQ(sender.sent, (Strings{"clientkick 3", "clientkick 7"}));
    EXPECT_TRUE(alerts.shown.empty());

    scheduler.advance(4999ms);
    EXPECT_EQ(sender.count("teamstatus"), 0u);
    scheduler.advance(1ms);
    EXPECT_EQ(sender.count("teamstatus"), 1u);
}

TEST_F(PlayerCommandsTest, RefreshDelayPerCommand)
{
    struct Case {
        void (PlayerCommands::*action)();
        const char *command;
        std::chrono::milliseconds delay;
    };
    for (const Case &c : {Case{&PlayerCommands::kickPlayerButtonPressed, "clientkick 5", 5s},
                          Case{&PlayerCommands::banPlayerButtonPressed, "banclient 5", 5s},
                          Case{&PlayerCommands::tempBanPlayerButtonPressed, "tempbanclient 5", 1s}}) {
        SCOPED_TRACE(c.command);
        sender.sent.clear();
        table.rows = {test::player("5", "Bob")};
        table.selectByName({"Bob"});
        (commands.*c.action)();
        EXPECT_EQ(sender.sent, Strings{c.command});
        scheduler.advance(c.delay - 1ms);
        EXPECT_EQ(sender.count("teamstatus"), 0u);
        scheduler.advance(1ms);
        EXPECT_EQ(sender.count("teamstatus"), 1u);
    }
}

TEST_F(PlayerCommandsTest, FailuresAreReportedTogetherAfterEveryPlayerWasTried)
{
    sender.replies["clientkick 3"] = {RConResultSuccess, "Client 3 is not active\n"};
    sender.replies["clientkick 5"] = {RConResultTimedOut, "Timed out"};
    sender.replies["clientkick 7"] = {RConResultSuccess, "7:Cleo EXE_PLAYERKICKED\n"};
    table.selectByName({"Ann", "Bob", "Cleo"});
    commands.kickPlayerButtonPressed();

    EXPECT_EQ(sender.sent, (Strings{"clientkick 3", "clientkick 5", "clientkick 7"}));
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_EQ(alerts.shown[0].title, "Remote Command Failure");
    EXPECT_EQ(alerts.shown[0].text, "The following player(s) failed to process the 'clientkick' command: "
                                    "\n  Ann (Client 3 is not active)"
                                    "\n  Bob (Timed out)");
}

TEST_F(PlayerCommandsTest, NotConnectedListsEveryPlayer)
{
    sender.connected = false;
    table.selectByName({"Ann", "Bob"});
    commands.banPlayerButtonPressed();
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_EQ(alerts.shown[0].text, "The following player(s) failed to process the 'banclient' command: "
                                    "\n  Ann (Not connected to a game server.)"
                                    "\n  Bob (Not connected to a game server.)");
}

TEST_F(PlayerCommandsTest, NoSelectionSendsNothingButStillRefreshes)
{
    commands.kickPlayerButtonPressed();
    EXPECT_TRUE(sender.sent.empty());
    EXPECT_TRUE(alerts.shown.empty());
    scheduler.advance(5s);
    EXPECT_EQ(sender.sent, Strings{"teamstatus"});
}

TEST_F(PlayerCommandsTest, MessageGoesOutAsTypedAndOnlyWhenNotEmpty)
{
    table.selectByName({"Bob"});
    commands.sendMessagePanelDidEnd("");
    EXPECT_TRUE(sender.sent.empty());

    commands.sendMessagePanelDidEnd("meet at the flag");
    EXPECT_EQ(sender.sent, Strings{"tell 5 meet at the flag"});
    scheduler.advance(10s);
    EXPECT_EQ(sender.count("teamstatus"), 0u); // no refresh after a message
}

TEST_F(PlayerCommandsTest, KickAllAskedAndAnsweredNoSendsNothing)
{
    alerts.answers = {false};
    commands.kickAll();
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_TRUE(alerts.shown[0].question);
    EXPECT_EQ(alerts.shown[0].title, "Please Confirm Command");
    EXPECT_EQ(alerts.shown[0].text, "Do you really want to kick everyone?");
    EXPECT_EQ(alerts.shown[0].button, "Yes");
    scheduler.advance(10s);
    EXPECT_TRUE(sender.sent.empty());
    EXPECT_EQ(scheduler.pendingCount(), 0u);
}

TEST_F(PlayerCommandsTest, KickAllFailureIsReportedAndTheListStillRefreshes)
{
    alerts.answers = {true};
    sender.replies["kick all"] = {RConResultInvalidPassword, "Invalid password"};
    commands.kickAll();
    EXPECT_EQ(sender.sent, Strings{"kick all"});
    ASSERT_EQ(alerts.shown.size(), 2u);
    EXPECT_EQ(alerts.shown[1].title, "Remote Command Failure");
    EXPECT_EQ(alerts.shown[1].text, "KickAll returned an error: Invalid password");
    scheduler.advance(5s);
    EXPECT_EQ(sender.count("teamstatus"), 1u);
}

} // namespace
} // namespace vx
