// The rules read on each player list of a server, on a clock the test moves:
// what they decide across reads, and whom they never touch.
#include "triggers/PlayerRuleEngine.h"

#include <gtest/gtest.h>

namespace vx::test {
namespace {

using namespace std::chrono_literals;
using Kind = PlayerRuleDecision::Kind;
using Clock = PlayerRuleEngine::Clock;

constexpr const char *kServer = "192.0.2.1:28960";

PlayerInst player(const std::string &slot, const std::string &guid, const std::string &name,
                  const std::string &ping = "50")
{
    return {slot, name, guid, "198.51.100." + slot + ":28960", "1", "0", ping};
}

// The bots and the democlient every list below also carries, all of whom
// would break every rule if they counted.
std::vector<PlayerInst> withUntouchables(std::vector<PlayerInst> players)
{
    players.push_back(player("0", "0", "democlient", "999"));
    players.push_back(player("9", "0", "[TAG]aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa!", "999"));
    players.push_back(player("10", "", "[TAG]Connecting", "CNCT"));
    return players;
}

class PlayerRuleEngineTest : public ::testing::Test {
protected:
    void set(PlayerRule rule) { ASSERT_EQ(engine.setRules(kServer, {std::move(rule)}), std::nullopt); }

    // The kinds and slots decided by one read at `at` from the start.
    std::vector<std::pair<Kind, std::string>> read(const std::vector<PlayerInst> &players, Clock::duration at)
    {
        std::vector<std::pair<Kind, std::string>> result;
        for (const PlayerRuleDecision &d : engine.read(kServer, withUntouchables(players), start + at))
            result.emplace_back(d.kind, d.kind == Kind::Tell || d.kind == Kind::Kick ? d.player.identifier : d.target);
        return result;
    }

    using Decided = std::vector<std::pair<Kind, std::string>>;
    PlayerRuleEngine engine;
    Clock::time_point start{};
};

TEST_F(PlayerRuleEngineTest, HighPingOnReadsInARowIsToldOnceThenKickedOnTheNextRead)
{
    set({"High ping", "Ping above 200", false, PingRule{200, 3}});
    const auto bob = [](const std::string &ping) { return std::vector{player("4", "4444", "Bob", ping)}; };

    EXPECT_EQ(read(bob("300"), 0s), Decided{});
    EXPECT_EQ(read(bob("300"), 10s), Decided{});
    const auto told = engine.read(kServer, bob("300"), start + 20s);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0], (PlayerRuleDecision{Kind::Tell, "High ping", "Ping above 200", bob("300")[0], {}, false}));
    EXPECT_EQ(read(bob("310"), 30s), (Decided{{Kind::Kick, "4"}}));
    EXPECT_EQ(read(bob("310"), 40s), Decided{}); // kicked once, not at every read
}

TEST_F(PlayerRuleEngineTest, APingThatRecoversBetweenReadsStartsTheCountAgain)
{
    set({"High ping", "", false, PingRule{200, 2}});
    const std::vector<std::string> pings{"300", "100", "300", "200", "300", "CNCT", "300"};
    for (std::size_t i = 0; i < pings.size(); ++i)
        EXPECT_EQ(read({player("4", "4444", "Bob", pings[i])}, std::chrono::seconds(10 * i)), Decided{}) << i;
    // Another player in slot 4 does not inherit Bob's count.
    EXPECT_EQ(read({player("4", "5555", "Cy", "300")}, 100s), Decided{});
    EXPECT_EQ(read({player("4", "5555", "Cy", "300")}, 110s), (Decided{{Kind::Tell, "4"}}));
}

TEST_F(PlayerRuleEngineTest, NameWordsAndPatternsMatchWithoutCaseOrColourThenKickAfterTheGrace)
{
    set({"Bad name", "Change your name", false, NameRule{{"badword"}, {"^admin[0-9]*$"}, 30}});
    const std::vector<PlayerInst> players{player("3", "3333", "xx^1BAD^7Word"), player("4", "4444", "ADMIN42"),
                                          player("5", "5555", "Admin Ann"), player("6", "6666", "Bob")};

    EXPECT_EQ(read(players, 0s), (Decided{{Kind::Tell, "3"}, {Kind::Tell, "4"}}));
    EXPECT_EQ(read(players, 29s), Decided{});
    // Slot 4 renamed in time; slot 3 did not.
    std::vector<PlayerInst> later = players;
    later[1].name = "Dan";
    EXPECT_EQ(read(later, 30s), (Decided{{Kind::Kick, "3"}}));
    EXPECT_EQ(read(later, 40s), Decided{});
}

// A pattern that makes a backtracking engine try every split of the a's:
// RE2 answers in time linear in the name, so the read just returns.
TEST_F(PlayerRuleEngineTest, APatternBuiltToStallBacktrackingEnginesReturnsAtOnce)
{
    set({"Bad name", "", false, NameRule{{}, {"(a+)+$", "(x+x+)+y", "b(o+)+b"}, 30}});
    const std::vector<PlayerInst> players{player("3", "3333", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa!"),
                                          player("4", "4444", std::string(5000, 'x')), player("5", "5555", "Booob")};
    EXPECT_EQ(read(players, 0s), (Decided{{Kind::Tell, "5"}}));
}

TEST_F(PlayerRuleEngineTest, AnInvalidPatternIsRefusedWithRe2sErrorAndTheOldRulesStay)
{
    set({"High ping", "", false, PingRule{200, 1}});
    const auto refused = engine.setRules(kServer, {{"Bad name", "", false, NameRule{{}, {"ok", "(unclosed"}, 30}}});
    ASSERT_TRUE(refused.has_value());
    EXPECT_NE(refused->find("(unclosed"), std::string::npos) << *refused;
    EXPECT_NE(refused->find("missing )"), std::string::npos) << *refused;
    EXPECT_EQ(read({player("4", "4444", "Bob", "300")}, 0s), (Decided{{Kind::Tell, "4"}}));
}

TEST_F(PlayerRuleEngineTest, AReservedTagIsLeftToTheListedGuids)
{
    set({"Clan tag", "The [TAG] tag is reserved", false, ReservedTagRule{"[tag]", {"3333"}, 60}});
    const std::vector<PlayerInst> players{player("3", "3333", "[TAG]Ann"), player("4", "4444", "^2[Tag]^7Bob"),
                                          player("5", "5555", "Cy")};
    EXPECT_EQ(read(players, 0s), (Decided{{Kind::Tell, "4"}}));
    EXPECT_EQ(read(players, 59s), Decided{});
    EXPECT_EQ(read(players, 60s), (Decided{{Kind::Kick, "4"}}));
}

TEST_F(PlayerRuleEngineTest, APlayerCountRuleWaitsItsMinutesAndFiresOncePerSpell)
{
    set({"Few players", "", false,
         PlayerCountRule{PlayerCountRule::When::Below, 4, 10, PlayerCountRule::Switch::MapRotation, "small"}});
    const std::vector<PlayerInst> two{player("3", "3333", "Ann"), player("4", "4444", "Bob")};
    std::vector<PlayerInst> three = two;
    three.push_back(player("5", "5555", "Cy"));

    // The bots and the democlient on every list do not make up the numbers;
    // the player still connecting does: "two" is three players, "three" four.
    EXPECT_EQ(read(two, 0min), Decided{});
    EXPECT_EQ(read(two, 9min), Decided{});
    EXPECT_EQ(read(three, 9min + 30s), Decided{}); // the spell is broken
    EXPECT_EQ(read(two, 10min), Decided{});
    EXPECT_EQ(read(two, 19min), Decided{});
    EXPECT_EQ(read(two, 20min), (Decided{{Kind::SetMapRotation, "small"}}));
    EXPECT_EQ(read(two, 30min), Decided{});

    set({"Crowded", "", false,
         PlayerCountRule{PlayerCountRule::When::Above, 3, 0, PlayerCountRule::Switch::Playlist, "big"}});
    EXPECT_EQ(read(three, 31min), (Decided{{Kind::SetPlaylist, "big"}}));
}

TEST_F(PlayerRuleEngineTest, DryRunDecidesTheSameAndSaysSo)
{
    set({"High ping", "", true, PingRule{200, 1}});
    const auto told = engine.read(kServer, {player("4", "4444", "Bob", "300")}, start);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_TRUE(told[0].dryRun);
    EXPECT_EQ(told[0].reason, "High ping"); // no reason written: the rule's name
}

TEST_F(PlayerRuleEngineTest, RulesAreKeptPerServer)
{
    set({"High ping", "", false, PingRule{200, 1}});
    EXPECT_EQ(engine.read("192.0.2.2:28960", {player("4", "4444", "Bob", "300")}, start),
              std::vector<PlayerRuleDecision>{});
}

} // namespace
} // namespace vx::test
