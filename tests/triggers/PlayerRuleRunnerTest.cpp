// The rules' decisions carried out on a server in miniature: slots checked
// just before, kicks recorded with the rule's name, dry runs only recorded.
#include "fakes/FakeServer.h"
#include "records/RecordsRig.h"
#include "triggers/PlayerRuleRunner.h"

#include <gtest/gtest.h>

namespace vx::test {
namespace {

using Strings = std::vector<std::string>;
using Kind = PlayerRuleDecision::Kind;

// The runner below dereferences records while the members are being built, so the RecordsRig base
// has to have it ready; bases are constructed before members, which makes that order hold.
class PlayerRuleRunnerTest : public ::testing::Test, protected RecordsRig {
protected:
    // Each client entry is keyed by its slot number and holds the guid first, then the name. With
    // Ann in 3 and Bob in 4, the decisions built for them match the server until a test replaces
    // the list.
    PlayerRuleRunnerTest()
    {
        server.clients = {{3, {"3333", "Ann"}}, {4, {"4444", "Bob"}}};
    }

    // The parameters run slot, guid, name, but PlayerInst is filled slot, name, guid. All three
    // are strings, so the compiler would not notice a swap.
    static PlayerRuleDecision decision(Kind kind, const std::string &slot, const std::string &guid,
                                       const std::string &name, bool dryRun = false)
    {
        PlayerInst player{slot, name, guid, "192.0.2.1:28960", "1", "0", "300"};
        return {kind, "High ping", "Ping above 200", player, {}, dryRun};
    }

    // Carries out one round to its end. The callback writes to locals by reference, so it has to
    // come before this method returns, which settle() is there to bring about. The done flag tells
    // an empty list of records from a callback that never came.
    std::vector<ActionRecord> run(const std::vector<PlayerRuleDecision> &decisions)
    {
        std::vector<ActionRecord> recorded;
        bool done = false;
        runner.run(kServerName, decisions, server, [&](const std::vector<ActionRecord> &r) {
            recorded = r;
            done = true;
        });
        settle();
        EXPECT_TRUE(done);
        EXPECT_FALSE(runner.busy(kServerName));
        return recorded;
    }

    // Switches the runner hands back land here with the server's name. It is declared before the
    // runner, so it outlives the callback that fills it.
    std::vector<std::pair<std::string, PlayerRuleDecision>> switched;
    PlayerRuleRunner runner{*records, "ann", [this] { return now; },
                            [this](const std::string &s, const PlayerRuleDecision &d) { switched.emplace_back(s, d); }};
};

TEST_F(PlayerRuleRunnerTest, TellsAndKicksGoToCheckedSlotsAndEveryKickIsRecordedWithTheRule)
{
    const auto recorded = run({decision(Kind::Tell, "3", "3333", "Ann"), decision(Kind::Kick, "4", "4444", "Bob")});

    // One teamstatus serves both decisions, and it goes out ahead of them because the slots are
    // checked against its answer.
    EXPECT_EQ(server.commands,
              (Strings{"teamstatus", "tell 3 \"Ping above 200\"", "clientkick 4 \"Ping above 200\""}));
    // Two commands went out but only one record came back: a tell that was really sent leaves
    // none.
    ASSERT_EQ(recorded.size(), 1u);
    const auto kept = store->actions({});
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].what, "kick");
    EXPECT_EQ(kept[0].guid, "4444");
    EXPECT_EQ(kept[0].server, kServerName);
    EXPECT_EQ(kept[0].reason, "rule: High ping");
}

TEST_F(PlayerRuleRunnerTest, ASlotHeldBySomeoneElseNowGetsNothing)
{
    // Slot 4 is Cy's now; Ann renamed herself in slot 3.
    server.clients = {{3, {"3333", "Annie"}}, {4, {"5555", "Cy"}}};
    // Ann still has guid 3333 in slot 3, yet her new name is enough to hold the tell back; in slot
    // 4 both guid and name differ. The one teamstatus is all that is sent.
    EXPECT_EQ(run({decision(Kind::Tell, "3", "3333", "Ann"), decision(Kind::Kick, "4", "4444", "Bob")}),
              std::vector<ActionRecord>{});
    EXPECT_EQ(server.commands, Strings{"teamstatus"});
    EXPECT_TRUE(store->actions({}).empty());
}

TEST_F(PlayerRuleRunnerTest, ADryRunOnlyRecordsWhatItWouldDo)
{
    // A switch concerns no player, so the player is left empty and the field after it names the
    // rotation.
    PlayerRuleDecision toSmall{Kind::SetMapRotation, "Few players", "", {}, "small", true};
    const auto recorded =
        run({decision(Kind::Tell, "3", "3333", "Ann", true), decision(Kind::Kick, "4", "4444", "Bob", true), toSmall});

    // Not even the teamstatus goes out: a dry run has no slot to check.
    EXPECT_EQ(server.commands, Strings{});
    EXPECT_TRUE(switched.empty());
    const auto kept = store->actions({});
    ASSERT_EQ(kept.size(), 3u);
    Strings whats;
    for (const ActionRecord &a : kept) {
        whats.push_back(a.what);
        EXPECT_EQ(a.result, "dry run");
    }
    // Sorted so that the test does not depend on the order in which the store returns the three
    // records.
    std::sort(whats.begin(), whats.end());
    EXPECT_EQ(whats, (Strings{"kick", "map rotation", "tell"}));
}

TEST_F(PlayerRuleRunnerTest, ASwitchIsHandedToTheCallerAndBotsAreNeverSentAnything)
{
    PlayerRuleDecision toBig{Kind::SetPlaylist, "Crowded", "", {}, "big", false};
    // The bot really sits in slot 5 with the guid and name the decision gives, so a slot check
    // would let the kick through. That no command at all is sent shows it is turned down before
    // that check, as is the kick for slot 0 with guid 0.
    server.clients[5] = {"0", "Bot"};
    EXPECT_EQ(run({toBig, decision(Kind::Kick, "5", "0", "Bot"), decision(Kind::Kick, "0", "0", "democlient")}),
              std::vector<ActionRecord>{});
    EXPECT_EQ(server.commands, Strings{});
    ASSERT_EQ(switched.size(), 1u);
    EXPECT_EQ(switched[0].first, kServerName);
    EXPECT_EQ(switched[0].second, toBig);
}

// A read whose round comes while the last one is still out waits its turn:
// the rules counted its tell as sent, so dropping it would lose it.
TEST_F(PlayerRuleRunnerTest, ARoundForABusyServerWaitsItsTurn)
{
    // A fake of its own that keeps background replies back until released, so the first round is
    // still waiting for its teamstatus when the second one arrives.
    FakeServer held;
    held.replyFor["teamstatus"] = {RConResultSuccess, server.teamstatus()};
    held.holdBackground = true;
    runner.run(kServerName, {decision(Kind::Tell, "3", "3333", "Ann")}, held);
    EXPECT_TRUE(runner.busy(kServerName));
    runner.run(kServerName, {decision(Kind::Tell, "4", "4444", "Bob")}, held);
    // Each release may lead the runner to send its next command, whose reply is then held in turn;
    // settling inside the loop lets that happen before the next release is tried.
    while (held.releaseBackground())
        settle();
    EXPECT_FALSE(runner.busy(kServerName));
    // The waiting round asks for a teamstatus of its own instead of using the first round's, so
    // Bob's slot is checked just before his tell too.
    EXPECT_EQ(held.sent, (Strings{"teamstatus", "tell 3 \"Ping above 200\"", "teamstatus", "tell 4 \"Ping above 200\""}));
}

} // namespace
} // namespace vx::test
