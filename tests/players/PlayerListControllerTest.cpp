/*
 * Drives a PlayerListController against fakes for the server, the table, the clock and the
 * preferences, and checks when it asks for "teamstatus" and what it then does to the table. A test
 * sets the reply first, then triggers a read directly, by the button or by moving the manual
 * clock, and last looks at the sent commands and the rows. Time moves only through
 * scheduler.advance(), so timer intervals are exact. The tests cover selection across reads,
 * failed and skipped reads, the timer, and a refresh that outlives its controller.
 */
#include "players/PlayerListController.h"

#include "fakes/MemoryPreferences.h"
#include "fakes/ManualScheduler.h"
#include "PlayersFakes.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

using namespace std::chrono_literals;
using test::FakeServer;
using test::FakePlayerTable;

std::string teamStatus(const std::vector<std::string> &rows)
{
    std::string reply = "map: mp_array\n"
                        "num score ping guid       name            team lastmsg address               qport  rate\n"
                        "--- ----- ---- ---------- --------------- ---- ------- --------------------- ------ -----\n";
    for (const auto &r : rows)
        reply += r + "\n";
    return reply + "\n";
}

class PlayerListControllerTest : public ::testing::Test {
protected:
    void answerTeamStatus(const std::vector<std::string> &rows)
    {
        sender.replyFor["teamstatus"] = {RConResultSuccess, teamStatus(rows)};
    }
    // Only stores the two preferences. A test calls setupAutoupdatePlayerTimer() afterwards to
    // have the controller act on them.
    void enableTimer(long long seconds)
    {
        prefs.setBool("autoUpdatePlayers", true);
        prefs.setInt("autoUpdatePlayersTime", seconds);
    }

    FakeServer sender;
    FakePlayerTable table;
    test::ManualScheduler scheduler;
    test::MemoryPreferences prefs;
    bool playersShown = true;
    // Declared last because its constructor takes the fields above. The lambda reads playersShown
    // at each call, so a test can switch tabs by flipping the flag after construction.
    PlayerListController list{sender, table, scheduler, prefs, [this] { return playersShown; }};
};

TEST_F(PlayerListControllerTest, SelectionFollowsNameAndAddressAcrossRefresh)
{
    answerTeamStatus({"  1 0 10 11 Ann  1 0 192.0.2.1:1 1 1", "  2 0 10 12 Bob  1 0 192.0.2.2:2 2 2",
                      "  3 0 10 13 Cleo 2 0 192.0.2.3:3 3 3", "  4 0 10 14 Dan  2 0 192.0.2.4:4 4 4"});
    list.updatePlayerList();
    ASSERT_EQ(table.rows.size(), 4u);
    table.selectByName({"Ann", "Bob", "Dan"});

    // Ann has left, Bob came back from another address and took a new slot,
    // Dan is still there under a new client number.
    answerTeamStatus({"  2 0 10 12 Bob  1 0 192.0.2.9:9 2 2", "  3 0 10 13 Cleo 2 0 192.0.2.3:3 3 3",
                      "  5 0 10 14 Dan  2 0 192.0.2.4:4 4 4"});
    list.updatePlayerList();
    ASSERT_EQ(table.rows.size(), 3u);
    // Bob's row still has number 2 and guid 12, so the changed address alone is enough to drop him
    // from the selection.
    EXPECT_EQ(table.selectedNames(), std::vector<std::string>{"Dan"});
    // Dan was client 4 and is now 5: the selection must point at the new row, because a kick goes
    // out by client number.
    EXPECT_EQ(table.selectedRows().at(0).identifier, "5");
}

// The old server's players used to stay listed after Disconnect and into
// the next attempt, selectable for Kick and Ban.
TEST_F(PlayerListControllerTest, ClearEmptiesRowsAndSelectionWithoutAskingTheServer)
{
    answerTeamStatus({"  1 0 10 11 Ann 1 0 192.0.2.1:1 1 1", "  2 0 10 12 Bob 1 0 192.0.2.2:2 2 2"});
    list.updatePlayerList();
    table.selectByName({"Bob"});
    int told = 0;
    // Subscribed after the first read, so that told counts only what clear() itself would
    // announce.
    list.refreshed().subscribe([&](const std::vector<PlayerInst> &) { ++told; });
    sender.commands.clear();
    sender.connected = false;
    list.clear();
    EXPECT_TRUE(table.rows.empty());
    EXPECT_TRUE(table.selection.empty());
    EXPECT_TRUE(sender.commands.empty());
    EXPECT_EQ(told, 0);
}

TEST_F(PlayerListControllerTest, FailedExchangeKeepsRowsAndSelection)
{
    answerTeamStatus({"  1 0 10 11 Ann 1 0 192.0.2.1:1 1 1", "  2 0 10 12 Bob 1 0 192.0.2.2:2 2 2"});
    list.updatePlayerList();
    table.selectByName({"Bob"});

    // A failed exchange says nothing about who is playing, so the old rows stay. The successful
    // but empty reply further down does say it, and clears them.
    sender.replyFor["teamstatus"] = {RConResultTimedOut, "Timed out"};
    list.updatePlayerList();
    EXPECT_EQ(table.rows.size(), 2u);
    EXPECT_EQ(table.selectedNames(), std::vector<std::string>{"Bob"});

    // A reply with no player line empties the list.
    answerTeamStatus({});
    list.updatePlayerList();
    EXPECT_TRUE(table.rows.empty());
    EXPECT_TRUE(table.selection.empty());
}

TEST_F(PlayerListControllerTest, GuardsSendNothingAndLeaveTheTimerRunning)
{
    enableTimer(30);
    list.setupAutoupdatePlayerTimer();
    // Put straight into the table rather than read, so that sender.sent stays empty until one of
    // the guards lets a command through.
    table.rows = {test::player("1", "Ann")};

    // The two guards are tried one at a time: first no connection with the tab shown, then a
    // connection with the tab hidden.
    sender.connected = false;
    list.updatePlayerList();
    sender.connected = true;
    playersShown = false;
    list.updatePlayerList();

    EXPECT_TRUE(sender.sent.empty());
    EXPECT_EQ(table.rows.size(), 1u);
    EXPECT_TRUE(list.isAutoUpdateTimerRunning());
}

TEST_F(PlayerListControllerTest, RefreshRestartsTheCountdown)
{
    answerTeamStatus({});
    enableTimer(30);
    list.setupAutoupdatePlayerTimer();

    scheduler.advance(30s);
    EXPECT_EQ(sender.count("teamstatus"), 1u); // the timed refresh at 30 s
    scheduler.advance(20s);
    // The button restarts the 30 s countdown, so the next timed read is due at 50 + 30 = 80 s
    // instead of 60 s.
    list.refreshPlayersButtonPressed(); // at 50 s
    EXPECT_EQ(sender.count("teamstatus"), 2u);

    scheduler.advance(29s); // 79 s: the old countdown would have fired at 60 s
    EXPECT_EQ(sender.count("teamstatus"), 2u);
    scheduler.advance(1s); // 80 s
    EXPECT_EQ(sender.count("teamstatus"), 3u);
}

TEST_F(PlayerListControllerTest, TimerFiringOnAnotherTabSendsNothing)
{
    answerTeamStatus({});
    enableTimer(30);
    list.setupAutoupdatePlayerTimer();
    playersShown = false;
    // Three intervals pass with the tab hidden. The timer must keep running through them, or the
    // interval after the tab returns would send nothing.
    scheduler.advance(90s);
    EXPECT_TRUE(sender.sent.empty());

    playersShown = true;
    scheduler.advance(30s);
    EXPECT_EQ(sender.count("teamstatus"), 1u);
}

// Reconnecting from another tab used to leave the list empty until Refresh:
// the read after the connect was skipped and none followed.
TEST_F(PlayerListControllerTest, AReadSkippedOnAnotherTabIsMadeWhenTheTabIsNextShown)
{
    answerTeamStatus({"  1 0 10 11 Ann 1 0 192.0.2.1:1 1 1"});
    list.playersTabShown(); // nothing was skipped
    EXPECT_TRUE(sender.sent.empty());

    playersShown = false;
    list.updatePlayerList();
    EXPECT_TRUE(sender.sent.empty());
    playersShown = true;
    list.playersTabShown();
    EXPECT_EQ(sender.count("teamstatus"), 1u);
    EXPECT_EQ(table.rows.size(), 1u);
    // The skipped read was made up for by the first call, so showing the tab again asks for
    // nothing.
    list.playersTabShown();
    EXPECT_EQ(sender.count("teamstatus"), 1u);
}

// A timed read runs in the background: the table follows its reply, one read
// is under way at a time, and while the server is silent the timer tries
// only every 30 seconds.
TEST_F(PlayerListControllerTest, TimedReadsRunInTheBackgroundAndASilentServerIsTriedEveryThirtySeconds)
{
    enableTimer(5);
    list.setupAutoupdatePlayerTimer();
    // Keeps a timed read open until releaseBackground(), which lets the test look at the state
    // between request and reply.
    sender.holdBackground = true;
    answerTeamStatus({"  1 0 10 11 Ann 1 0 192.0.2.1:1 1 1"});
    scheduler.advance(5s);
    ASSERT_EQ(sender.background.size(), 1u);
    EXPECT_TRUE(table.rows.empty());
    // At 10 s the timer comes due again while the read from 5 s is still open, so no second one
    // may start.
    scheduler.advance(5s);
    EXPECT_EQ(sender.background.size(), 1u);
    ASSERT_TRUE(sender.releaseBackground());
    EXPECT_EQ(table.rows.size(), 1u);

    sender.replyFor["teamstatus"] = {RConResultTimedOut, "The server did not answer."};
    scheduler.advance(5s);
    // The read sent at 15 s now ends with a silent server. From there the 5 s interval gives way
    // to 30 s: nothing up to 44 s, and the next try at 45 s.
    sender.answering = false;
    ASSERT_TRUE(sender.releaseBackground());
    EXPECT_EQ(table.rows.size(), 1u);
    scheduler.advance(29s);
    EXPECT_TRUE(sender.background.empty());
    scheduler.advance(1s);
    EXPECT_EQ(sender.background.size(), 1u);
}

TEST_F(PlayerListControllerTest, PreferenceChangesRestartOrStopTheTimer)
{
    answerTeamStatus({});
    list.autoupdatePlayerChanged(true);
    EXPECT_TRUE(prefs.boolValue("autoUpdatePlayers"));
    list.autoupdatePlayerTimeChanged(2); // below the minimum: every 5 s
    // The preference keeps the 2 as entered; the minimum is applied only to the interval in use.
    EXPECT_EQ(prefs.intValue("autoUpdatePlayersTime"), 2);
    EXPECT_EQ(list.autoUpdateSeconds(), 5);
    scheduler.advance(5s);
    EXPECT_EQ(sender.count("teamstatus"), 1u);

    // Written past the controller, so setupAutoupdatePlayerTimer() has to read it again. Zero also
    // becomes 5 s, counted from that call: nothing after 4 s, a read after 5 s.
    prefs.setInt("autoUpdatePlayersTime", 0);
    list.setupAutoupdatePlayerTimer();
    scheduler.advance(4s);
    EXPECT_EQ(sender.count("teamstatus"), 1u);
    scheduler.advance(1s);
    EXPECT_EQ(sender.count("teamstatus"), 2u);

    list.autoupdatePlayerChanged(false);
    EXPECT_FALSE(list.isAutoUpdateTimerRunning());
    scheduler.advance(60s);
    EXPECT_EQ(sender.count("teamstatus"), 2u);
}

TEST_F(PlayerListControllerTest, DelayedRefreshOutlivingTheControllerDoesNothing)
{
    answerTeamStatus({});
    {
        FakePlayerTable otherTable;
        PlayerListController shortLived(sender, otherTable, scheduler, prefs, [] { return true; });
        shortLived.updatePlayerListAfter(5s);
    }
    // Goes past the 5 s at which the refresh was due. By then the controller and its table are
    // destroyed, so the pending call must not reach either.
    scheduler.advance(10s);
    EXPECT_TRUE(sender.sent.empty());
}

} // namespace
} // namespace vx
