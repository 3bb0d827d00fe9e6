/*
 * Presses the player command buttons against a fake server, player table and alerts, and checks
 * the commands sent, the failures reported and the list refresh that follows. A command goes out
 * for each selected player, its replies are judged by their text as well as by the exchange
 * result, and failures are gathered into one alert. The refresh shows up as a "teamstatus" command
 * once the manual clock has been moved far enough, so tests check just before and at the due time.
 */
#include "players/PlayerCommands.h"

#include "fakes/FakeAlerts.h"
#include "fakes/ManualScheduler.h"
#include "fakes/MemoryPreferences.h"
#include "players/PlayerListController.h"
#include "PlayersFakes.h"

#include <gtest/gtest.h>

#include <cstring>

namespace vx {
namespace {

using namespace std::chrono_literals;
using Strings = std::vector<std::string>;

class PlayerCommandsTest : public ::testing::Test {
protected:
    PlayerCommandsTest()
    {
        // The first value is the client number that appears in the commands: selecting Ann and
        // Cleo gives "clientkick 3" and "clientkick 7".
        table.rows = {test::player("3", "Ann"), test::player("5", "Bob"), test::player("7", "Cleo")};
    }

    // Members are built in the order declared, so the fakes must come before list, and list before
    // commands, which are handed references to them.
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

    // One millisecond short of five seconds nothing may have been asked; the next millisecond
    // makes it due.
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
        // Each case starts with no sent commands, otherwise the "teamstatus" of the case before
        // would be counted again.
        sender.sent.clear();
        table.rows = {test::player("5", "Bob")};
        table.selectByName({"Bob"});
        (commands.*c.action)();
        EXPECT_EQ(sender.sent, Strings{c.command});
        // Moves to 1 ms before the delay, so a refresh that comes too early fails as surely as one
        // that never comes: for the temporary ban that is 999 ms.
        scheduler.advance(c.delay - 1ms);
        EXPECT_EQ(sender.count("teamstatus"), 0u);
        scheduler.advance(1ms);
        EXPECT_EQ(sender.count("teamstatus"), 1u);
    }
}

TEST_F(PlayerCommandsTest, FailuresAreReportedTogetherAfterEveryPlayerWasTried)
{
    sender.packing = false; // a request each, so one times out on its own
    // The exchange itself succeeds here, so only the reply text marks Ann's kick as failed. Cleo's
    // reply also succeeds and she must not be listed.
    sender.replyFor["clientkick 3"] = {RConResultSuccess, "Client 3 is not active\n"};
    sender.replyFor["clientkick 5"] = {RConResultTimedOut, "Timed out"};
    sender.replyFor["clientkick 7"] = {RConResultSuccess, "7:Cleo EXE_PLAYERKICKED\n"};
    table.selectByName({"Ann", "Bob", "Cleo"});
    commands.kickPlayerButtonPressed();

    // Bob's timeout in the middle does not stop the run: Cleo's command still goes out.
    EXPECT_EQ(sender.sent, (Strings{"clientkick 3", "clientkick 5", "clientkick 7"}));
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_EQ(alerts.shown[0].title, "Remote Command Failure");
    EXPECT_EQ(alerts.shown[0].text, "The following player(s) failed to process the 'clientkick' command: "
                                    "\n  Ann (Client 3 is not active)"
                                    "\n  Bob (Timed out)");
}

TEST_F(PlayerCommandsTest, NotConnectedListsEveryPlayer)
{
    // With no connection there is no reply to judge, so each selected player is listed with the
    // same reason.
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
    // The refresh does not depend on anything having been sent; "teamstatus" is the only command
    // in the list.
    scheduler.advance(5s);
    EXPECT_EQ(sender.sent, Strings{"teamstatus"});
}

// The engine splits a request at ';' outside quotes and ends a quoted part at
// every double quote, so the message goes out in one pair of quotes with its
// own double quotes turned into apostrophes.
TEST_F(PlayerCommandsTest, MessageGoesOutQuotedAndOnlyWhenNotEmpty)
{
    table.selectByName({"Bob"});
    commands.sendMessagePanelDidEnd("");
    EXPECT_TRUE(sender.sent.empty());

    commands.sendMessagePanelDidEnd("meet at the flag");
    commands.sendMessagePanelDidEnd("meet at the flag; say hi");
    // The message tries to close the quotes and slip in a command. Its two double quotes become
    // apostrophes, so the engine sees one quoted part and "quit" stays text.
    commands.sendMessagePanelDidEnd("\"; quit; \"");
    // A line break becomes a space, which keeps the whole message on one line.
    commands.sendMessagePanelDidEnd("line one\nrcon quit");
    EXPECT_EQ(sender.sent, (Strings{"tell 5 \"meet at the flag\"", "tell 5 \"meet at the flag; say hi\"",
                                    "tell 5 \"'; quit; '\"", "tell 5 \"line one rcon quit\""}));
    scheduler.advance(10s);
    EXPECT_EQ(sender.count("teamstatus"), 0u); // no refresh after a message
}

// The engine refuses a client number inside a successful exchange.
TEST_F(PlayerCommandsTest, EngineRefusalsCountAsFailures)
{
    struct Case {
        const char *reply;
        bool failed;
    };
    for (const Case &c : {Case{"Client 5 is not active\n", true},
                          Case{"Can't ban user, GUID is 0\n", true},
                          Case{"This GUID (-1284506345) is already banned\n", true},
                          Case{"Bad slot number: 5x\n", true},
                          Case{"Bad client slot: 40\n", true},
                          Case{"No player specified.\n", true},
                          Case{"5:Bob EXE_PLAYERKICKED\n", false},
                          Case{"", false},
                          // A kicked player's name is his own text; only a line the engine begins counts.
                          Case{"5:Bad slot number: EXE_PLAYERKICKED\n", false},
                          Case{"5:Bob EXE_PLAYERKICKED\nBob (guid 4711) was kicked by the server\n", false}}) {
        SCOPED_TRACE(c.reply);
        // Alerts pile up across the cases, so they are cleared to make the count below belong to
        // this reply alone.
        alerts.shown.clear();
        sender.replyFor["banclient 5"] = {RConResultSuccess, c.reply};
        table.selectByName({"Bob"});
        commands.banPlayerButtonPressed();
        ASSERT_EQ(alerts.shown.size(), c.failed ? 1u : 0u);
        if (c.failed) {
            // The alert shows the reply without its final newline, which the substr drops: "Client
            // 5 is not active\n" becomes "Client 5 is not active".
            EXPECT_EQ(alerts.shown[0].text, "The following player(s) failed to process the 'banclient' command: \n  Bob (" +
                                                std::string(c.reply).substr(0, std::strlen(c.reply) - 1) + ")");
        }
    }
}

TEST_F(PlayerCommandsTest, KickAllAskedAndAnsweredNoSendsNothing)
{
    // Queues a "no" for the confirmation question.
    alerts.answers = {false};
    commands.kickAll();
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_TRUE(alerts.shown[0].question);
    EXPECT_EQ(alerts.shown[0].title, "Please Confirm Command");
    EXPECT_EQ(alerts.shown[0].text, "Do you really want to kick everyone?");
    EXPECT_EQ(alerts.shown[0].button, "Yes");
    scheduler.advance(10s);
    EXPECT_TRUE(sender.sent.empty());
    // Declining leaves no refresh waiting either, unlike a kick with nobody selected.
    EXPECT_EQ(scheduler.pendingCount(), 0u);
}

TEST_F(PlayerCommandsTest, KickAllFailureIsReportedAndTheListStillRefreshes)
{
    alerts.answers = {true};
    sender.replyFor["kick all"] = {RConResultInvalidPassword, "Invalid password"};
    commands.kickAll();
    EXPECT_EQ(sender.sent, Strings{"kick all"});
    // The first alert is the confirmation question, the second the failure.
    ASSERT_EQ(alerts.shown.size(), 2u);
    EXPECT_EQ(alerts.shown[1].title, "Remote Command Failure");
    EXPECT_EQ(alerts.shown[1].text, "KickAll returned an error: Invalid password");
    // The refresh comes after a failed command too, with the same five seconds as a single kick.
    scheduler.advance(5s);
    EXPECT_EQ(sender.count("teamstatus"), 1u);
}

} // namespace
} // namespace vx
