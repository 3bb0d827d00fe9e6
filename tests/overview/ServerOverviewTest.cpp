/*
 * Runs a ServerOverview against simulated game servers and checks what its rows, notices and
 * records say after each round of reads. The fixture tests share one order: start the sims, hand
 * over the saved servers, start the overview, then settle the scheduler until no read is in flight
 * before looking at a row. Later rounds come from readRound or from a changed server list. What
 * reaches the user is compared with what is only logged, and one test wraps the RCon exchange to
 * count the reads under way.
 */
#include "OverviewRig.h"

#include "transport/RCon.h"
#include "transport/RequestPacking.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

namespace vx::test {
namespace {

// GoogleTest builds a new fixture object for each test, so the rig's members, such as the shown
// notices and the records, do not carry over from one test to the next.
class ServerOverviewTest : public ::testing::Test, public OverviewRig {};

TEST_F(ServerOverviewTest, AServerLostForTwoReadsIsNoticedOnceAndAgainWhenBack)
{
    for (const char *label : {"EU TDM #1", "EU TDM #2", "US SD"})
        startSim(label);
    overview.setServers(savedServers());
    EXPECT_EQ(state("EU TDM #2"), "Not checked yet");
    // Quiet: its notices go only to the log.
    overview.setNotifies("US SD", false);
    overview.start();
    // Reads finish on their own time, so a row may only be judged once the in-flight count is back
    // at zero.
    ASSERT_TRUE(scheduler.settle([this] { return overview.readsInFlight() == 0; }));
    for (const auto &row : overview.rows())
        EXPECT_EQ(overviewStateText(row), "Answering") << row.label;

    // Both servers go away together and differ only in the notify setting, so any difference
    // between the notifier and the log comes from that setting.
    stopSim("EU TDM #2");
    stopSim("US SD");
    readRound(); // 03:13, the first read left unanswered
    EXPECT_EQ(state("EU TDM #2"), "Not answering since 03:13");
    // One missed read already changes the state text, but the server is not lost yet and nothing
    // is logged, so a single dropped reply stays quiet.
    EXPECT_FALSE(overview.row("EU TDM #2")->lost);
    EXPECT_TRUE(loggedNotices().empty());

    readRound(); // 03:14
    readRound(); // 03:15: still away, said once
    EXPECT_TRUE(overview.row("EU TDM #2")->lost);
    EXPECT_FALSE(overview.row("EU TDM #1")->lost);
    EXPECT_EQ(state("EU TDM #1"), "Answering");
    // The time named is that of the first missed read, 03:13, not of a later one. The list holds
    // one entry although three reads failed by now, and US SD is absent because its notices were
    // turned off.
    EXPECT_EQ(notifier.shown, Strings{"Server Overview: EU TDM #2 is not answering since 03:13"});
    Strings logged = loggedNotices(); // the two reads came back in either order
    std::sort(logged.begin(), logged.end());
    EXPECT_EQ(logged, (Strings{"EU TDM #2 is not answering since 03:13", "US SD is not answering since 03:13"}));

    startSim("EU TDM #2");
    readRound(); // 03:16
    EXPECT_EQ(state("EU TDM #2"), "Answering");
    EXPECT_FALSE(overview.row("EU TDM #2")->lost);
    // The absence runs from the first missed read to the first answered one: 03:13 to 03:16 is 3
    // minutes.
    EXPECT_EQ(notifier.shown.back(), "Server Overview: EU TDM #2 is back after 3 min");
    // One notice for the loss and one for the return. US SD is still away and adds none.
    EXPECT_EQ(notifier.shown.size(), 2u);

    // What the records were handed of the lost server: every read, in order.
    Strings states;
    for (const auto &record : records)
        if (record.server == "127.0.0.1:" + std::to_string(ports["EU TDM #2"]))
            states.push_back(record.state);
    EXPECT_EQ(states.front(), "Answering");
    // Records, unlike notices, are not merged: the reads at 03:13, 03:14 and 03:15 leave one each.
    EXPECT_EQ(std::count(states.begin(), states.end(), "Not answering"), 3);
    EXPECT_EQ(states.back(), "Answering");
}

TEST_F(ServerOverviewTest, AChangedPasswordIsShownAndNoticed)
{
    startSim("EU TDM #1");
    startSim("Wrong");
    overview.setServers(savedServers({{"Wrong", "not-it"}}));
    overview.start();
    ASSERT_TRUE(scheduler.settle([this] { return overview.readsInFlight() == 0; }));
    EXPECT_EQ(state("Wrong"), "Invalid password");
    EXPECT_EQ(state("EU TDM #1"), "Answering");
    // A saved password that never worked is shown, not announced.
    EXPECT_TRUE(loggedNotices().empty());

    // Changes the password on the server itself, using the one still valid, so the saved password
    // is out of date from the next read on.
    const RConReply changed = RCon::sendTo("127.0.0.1", ports["EU TDM #1"], "pw", "setadmindvar rcon_password other");
    ASSERT_TRUE(changed.ok()) << changed.text;
    readRound();
    // A second refused round shows that the refusal is announced once, not at each read.
    readRound();
    EXPECT_EQ(state("EU TDM #1"), "Invalid password");
    // A refusal is still a reply, so the server does not count as lost, yet its record below has
    // answering set to false.
    EXPECT_FALSE(overview.row("EU TDM #1")->lost);
    EXPECT_EQ(notifier.shown, Strings{"Server Overview: EU TDM #1 refuses the password"});
    EXPECT_EQ(records.back().state, "Invalid password");
    EXPECT_FALSE(records.back().answering);
}

TEST_F(ServerOverviewTest, ARowsFactsComeFromOnePackedRequest)
{
    startSim("Unranked", [](SimState &state) {
        SimPlayer bob;
        bob.slot = 12;
        // The colour code is here to be stripped: the player is expected back as plain "Bob",
        // while the hostname set below must keep its codes.
        bob.name = "^1Bob";
        bob.guid = 123456;
        bob.address = "192.0.2.7:28960";
        bob.qport = 4242;
        state.addPlayer(bob);
        state.setValue("sv_hostname", "^5EU ^7TDM");
    });
    startSim("Ranked", [](SimState &state) { state.setRanked(true); });
    std::vector<std::pair<std::string, std::vector<PlayerInst>>> seen;
    overview.setPlayersSeen([&](const std::string &server, const std::vector<PlayerInst> &players) {
        seen.emplace_back(server, players);
    });
    overview.setServers(savedServers());
    overview.start();
    ASSERT_TRUE(scheduler.settle([this] { return overview.readsInFlight() == 0; }));

    int bots = 0;
    int people = 0;
    std::string map, gametype, playlist;
    int maxClients = 0;
    // The expected values are taken from the sim's own state, so they follow whatever it starts
    // with instead of being repeated here.
    sims["Unranked"]->server().inspect([&](const SimState &state) {
        for (const auto &[slot, player] : state.players())
            (player.bot ? bots : people) += player.guid != 0 || player.bot ? 1 : 0;
        map = state.value("mapname");
        gametype = state.value("g_gametype");
        maxClients = state.maxClients();
    });
    sims["Ranked"]->server().inspect([&](const SimState &state) { playlist = state.value("playlist"); });
    ASSERT_GT(bots, 0);
    const OverviewFacts &facts = *overview.row("Unranked")->facts;
    EXPECT_EQ(facts.hostname, "^5EU ^7TDM");
    EXPECT_EQ(facts.map, map);
    EXPECT_EQ(facts.gametype, gametype);
    EXPECT_EQ(facts.players, people); // Bob among them
    EXPECT_GT(people, 0);
    EXPECT_EQ(facts.bots, bots);
    EXPECT_EQ(facts.maxPlayers, maxClients);
    EXPECT_FALSE(facts.ranked);
    EXPECT_FALSE(facts.playlistEnabled);
    EXPECT_TRUE(overview.row("Unranked")->replyMilliseconds.has_value());
    EXPECT_EQ(overview.row("Unranked")->address, "127.0.0.1:" + std::to_string(ports["Unranked"]));

    const OverviewFacts &ranked = *overview.row("Ranked")->facts;
    EXPECT_TRUE(ranked.ranked);
    EXPECT_TRUE(ranked.playlistEnabled);
    EXPECT_EQ(ranked.playlist, playlist);
    EXPECT_EQ(ranked.bots, 0);

    // One request each, holding every command of the row.
    for (const char *label : {"Unranked", "Ranked"}) {
        Strings requests;
        // Lines starting with '#' are left out of the count; the others are taken as requests.
        for (const auto &line : sims[label]->server().transcriptLines())
            if (line.rfind('#', 0) != 0)
                requests.push_back(line);
        ASSERT_EQ(requests.size(), 1u) << label;
        EXPECT_NE(requests[0].find(joinCommands(overviewCommands())), std::string::npos) << requests[0];
    }
    ASSERT_EQ(seen.size(), 2u);
    // The two servers may report in either order, so the entry is looked up by address, not by
    // position.
    const auto bob = std::find_if(seen.begin(), seen.end(), [&](const auto &one) {
        return one.first == "127.0.0.1:" + std::to_string(ports["Unranked"]);
    });
    ASSERT_NE(bob, seen.end());
    EXPECT_TRUE(std::any_of(bob->second.begin(), bob->second.end(),
                            [](const PlayerInst &player) { return player.guid == "123456" && player.name == "Bob"; }));
}

TEST_F(ServerOverviewTest, ServersAreReadSideBySideAndNoServerTwiceAtOnce)
{
    SimConfig slow;
    // The delay keeps each read out long enough for the others to start; with instant replies the
    // reads could finish one by one and the peak would prove nothing.
    slow.faults.delayMs = 400;
    for (const char *label : {"A", "B", "C", "D"})
        startSim(label, {}, slow);
    std::mutex lock;
    int running = 0;
    int most = 0;
    std::map<std::int64_t, int> perServer;
    bool overlapped = false;
    const RConExchange inner = queues.exchange();
    ServerOverview counted{scheduler, preferences, queues,
                           [&](const std::string &host, std::int64_t port, const std::string &password,
                               const std::string &command, ResendClass resend) {
                               {
                                   // The lock covers only the counting and is released before the
                                   // exchange. Held across it, the lock itself would put the reads
                                   // in a row and the peak could not pass 1.
                                   std::lock_guard guard(lock);
                                   most = std::max(most, ++running);
                                   // Once set, overlapped stays true. The short circuit then skips
                                   // the per-server count, whose value no longer matters.
                                   overlapped = overlapped || ++perServer[port] > 1;
                               }
                               RConReply reply = inner(host, port, password, command, resend);
                               std::lock_guard guard(lock);
                               --running;
                               --perServer[port];
                               return reply;
                           },
                           notifier};
    counted.setServers(savedServers());
    counted.start();
    counted.readAll(); // a second beat while the first reads are out starts nothing
    ASSERT_TRUE(scheduler.settle([&] { return counted.readsInFlight() == 0; }));
    // Four servers and a peak of four: all were out together, none waited for another.
    EXPECT_EQ(most, 4);
    EXPECT_FALSE(overlapped);
    for (const auto &row : counted.rows()) {
        EXPECT_EQ(row.state, OverviewState::Answering) << row.label;
        // A missing reply time counts as 0 and so fails the check too.
        EXPECT_GE(row.replyMilliseconds.value_or(0), 400) << row.label;
    }
}

// A server the read never reached says why, naming what was typed, and
// stops saying so once it is reached.
TEST_F(ServerOverviewTest, AHostThatDoesNotResolveIsNamedInItsRow)
{
    startSim("Reached");
    SavedServerList list = savedServers();
    // The .invalid domain is reserved and never assigned, so the lookup fails whatever network the
    // test runs on.
    list["Typo"] = {"no-such-host.invalid", "28960", std::string("pw")};
    list["No port"] = {"127.0.0.1", "twenty", std::string("pw")};
    overview.setServers(list);
    overview.start();
    ASSERT_TRUE(scheduler.settle([this] { return overview.readsInFlight() == 0; }));
    EXPECT_EQ(state("Reached"), "Answering");
    EXPECT_EQ(state("Typo"), "Host \"no-such-host.invalid\" not found");
    EXPECT_EQ(state("No port"), "No port number \"twenty\"");
    // The whole reason, for the row's tooltip.
    EXPECT_THAT(overview.row("Typo")->unreachable,
                testing::MatchesRegex("The host name \"no-such-host\\.invalid\" could not be resolved \\(.+\\)\\."));

    // The label stays the same while host and port now point at the running sim. No round is asked
    // for explicitly: handing over the corrected list must be enough to get the row read.
    list["Typo"].host = "127.0.0.1";
    list["Typo"].port = std::to_string(ports["Reached"]);
    overview.setServers(list);
    ASSERT_TRUE(scheduler.settle([this] { return overview.readsInFlight() == 0; }));
    EXPECT_EQ(state("Typo"), "Answering");
}

TEST(OverviewTexts, AwayTimes)
{
    using std::chrono::seconds;
    const struct {
        seconds away;
        // Seconds are dropped and a zero part is left out: 3600 s is "1 h" without minutes, and
        // 4330 s is 72 min 10 s, hence "1 h 12 min".
        const char *text;
    } cases[] = {{seconds(20), "less than a minute"}, {seconds(180), "3 min"}, {seconds(3600), "1 h"},
                 {seconds(4330), "1 h 12 min"}};
    for (const auto &c : cases)
        EXPECT_EQ(awayText(c.away), c.text);
}

} // namespace
} // namespace vx::test
