// The --state file format.
#include "SimStateFile.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

TEST(SimStateFile, EveryDirective)
{
    SimState state = SimState::makeDefault("pw");
    // The lines take effect from top to bottom: "players none" clears the default players before
    // player 4 is added. Quotes keep several words together in names and values, and the leading #
    // line is ignored.
    const std::string problem = simApplyStateText(state, R"(# a ranked server with one player
ranked on
dvar scr_tdm_scorelimit int 7500 min=0 max=50000
dvar g_mode enum b choices=a,b,c default=a readonly
dvar sv_fancy string "two words" latchedvalue="three more words"
set sv_hostname "^2Ranked ^7One"
hide playlist_excludeMap
remove scr_motd
extra-dvars 3
players none
player 4 "Zed Z" guid=-42 address=10.1.2.3:40000 team=3 score=7 ping=ZMBI lastmsg=9 qport=99 rate=3000
)");
    ASSERT_EQ(problem, "");
    EXPECT_TRUE(state.isRanked());
    // These follow from "ranked on" alone; no line of the text sets playlist_enabled or
    // g_allowVote.
    EXPECT_EQ(state.value("playlist_enabled"), "1");
    EXPECT_TRUE(state.findDvar("playlist_enabled")->readOnly);
    EXPECT_EQ(state.value("g_allowVote"), "0");
    const SimDvar *score = state.findDvar("scr_tdm_scorelimit");
    ASSERT_NE(score, nullptr);
    EXPECT_EQ(score->type, SimDvarType::Int);
    EXPECT_EQ(score->max, 50000);
    const SimDvar *mode = state.findDvar("g_mode");
    EXPECT_EQ(mode->choices, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(mode->defaultValue, "a");
    EXPECT_TRUE(mode->readOnly);
    EXPECT_EQ(*state.findDvar("sv_fancy")->latched, "three more words");
    EXPECT_EQ(state.value("sv_hostname"), "^2Ranked ^7One");
    EXPECT_TRUE(state.findDvar("playlist_excludeMap")->hidden);
    EXPECT_EQ(state.findDvar("scr_motd"), nullptr);
    // extra-dvars makes numbered fillers, so the third name shows that all 3 were asked for and
    // reached.
    EXPECT_NE(state.findDvar("sim_extra_00003"), nullptr);

    // "players none" spares the democlient, which is why two players are left.
    ASSERT_EQ(state.players().size(), 2u); // democlient, Zed
    const SimPlayer &zed = state.players().at(4);
    EXPECT_EQ(zed.name, "Zed Z");
    EXPECT_EQ(zed.guid, -42);
    EXPECT_EQ(zed.address, "10.1.2.3:40000");
    // A ping of ZMBI sets the client's state instead of a number, as CNCT does for a connecting
    // player.
    EXPECT_EQ(zed.state, SimClientState::Zombie);
    EXPECT_EQ(zed.rate, 3000);
}

TEST(SimStateFile, BotsGetWhatTheEngineGivesThem)
{
    SimState state = SimState::makeDefault("pw");
    // The word "bot" fills in guid, address and rate. The team is still free to choose.
    ASSERT_EQ(simApplyStateText(state, "bots none\nplayer 14 Botty bot team=2\n"), "");
    const SimPlayer &botty = state.players().at(14);
    EXPECT_TRUE(botty.bot);
    EXPECT_EQ(botty.guid, 0);
    EXPECT_EQ(botty.address, "unknown");
    EXPECT_EQ(botty.rate, 5000);
    EXPECT_EQ(botty.team, 2);
}

TEST(SimStateFile, ProblemsNameTheLine)
{
    const std::pair<const char *, const char *> cases[] = {
        {"ranked maybe", "line 1: ranked takes on or off"},
        {"\n\ndvar x int", "line 3: dvar takes a name, a type and a value"},
        {"dvar x int 1 min=0", "line 1: a number dvar needs min= and max="},
        {"dvar x colour 1", "line 1: unknown dvar type colour"},
        {"hide no_such_dvar", "line 1: no dvar no_such_dvar"},
        {"player x Bob", "line 1: a player needs a slot number and a name"},
        {"player 3 Bob team=blue", "line 1: player team needs a number"},
        {"player 0 Bob", "line 1: slot 0 is the democlient's"},
        {"ranked on\nplayer 5 Botty bot", "line 2: a ranked server has no bots"},
        {"player 5 Botty guid=7 bot", "line 1: a bot has guid 0, the address unknown and rate 5000"},
        {"after 1 join 6 Botty address=10.0.0.1:5 bot", "line 1: a bot has guid 0, the address unknown and rate 5000"},
        {"after 0 leave 3", "line 1: after takes a count of status replies, an action and a slot"},
        {"after 1 vanish 3", "line 1: after takes join, leave SLOT, reconnect SLOT ADDRESS or ping SLOT VALUE"},
        {"frobnicate", "line 1: unknown directive frobnicate"},
        {"banned 12 x", "line 1: banned takes guids"},
    };
    for (const auto &[text, expected] : cases) {
        // Each text gets its own state, because lines before the faulty one may already have
        // changed it, as "ranked on" does.
        SimState state = SimState::makeDefault("pw");
        EXPECT_EQ(simApplyStateText(state, text), expected) << text;
    }
}

} // namespace
} // namespace vx
