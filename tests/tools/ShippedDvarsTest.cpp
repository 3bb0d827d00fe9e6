// Connecting to the simulator must raise no "Unknown dvar" alert: its default
// state knows every dvar that the shipped data files name for the server and
// for the gametype it plays. Like a real server, it lacks the settings of the
// gametypes that are not running.
#include "SimState.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <filesystem>

namespace vx {
namespace {

std::string trimmed(std::string text)
{
    text.erase(0, text.find_first_not_of(" \t\r\n"));
    text.erase(text.find_last_not_of(" \t\r\n") + 1);
    return text;
}

TEST(ShippedDvars, DefaultStateKnowsEveryDvarTheDataFilesName)
{
    const SimState state = SimState::makeDefault("pw");
    const std::string playing = state.value("g_gametype");
    int checked = 0;
    for (const char *file : {"Vantorelix.default.gametypes", "Vantorelix.default.gameSettingsRanked",
                             "Vantorelix.default.gameSettingsUnranked"}) {
        const std::filesystem::path path = std::filesystem::path(VANTORELIX_SOURCE_RESOURCES) / file;
        if (!std::filesystem::exists(path))
            continue;
        pugi::xml_document document;
        ASSERT_TRUE(document.load_file(path.c_str())) << path;
        for (const auto &node : document.select_nodes("//dvar")) {
            const pugi::xml_node gametype = node.node().select_node("ancestor::Gametype").node();
            if (gametype && trimmed(gametype.child("dvarName").text().get()) != playing)
                continue;
            const std::string name = trimmed(node.node().text().get());
            EXPECT_NE(state.findDvar(name), nullptr) << name << " named in " << file;
            ++checked;
        }
    }
    if (checked == 0)
        GTEST_SKIP() << "no shipped data files yet";
}

TEST(ShippedDvars, DefaultStateHoldsOnlyThePlayedGametypesSettings)
{
    const SimState state = SimState::makeDefault("pw");
    ASSERT_EQ(state.value("g_gametype"), "tdm");
    EXPECT_NE(state.findDvar("scr_tdm_scorelimit"), nullptr);
    for (const char *absent : {"scr_dm_scorelimit", "scr_sd_bombtimer", "scr_ctf_roundswitch", "koth_spawntime"})
        EXPECT_EQ(state.findDvar(absent), nullptr) << absent;

    SimState later = SimState::makeDefault("pw");
    simAddGametypeDvars(later, "sd");
    EXPECT_EQ(later.value("scr_sd_bombtimer"), "45");
    EXPECT_EQ(later.value("scr_sd_teamBalanceEndOfRound"), "1");
    EXPECT_EQ(later.findDvar("scr_dem_bombtimer"), nullptr);
}

} // namespace
} // namespace vx
