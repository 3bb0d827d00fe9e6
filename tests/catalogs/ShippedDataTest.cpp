/*
 * Loads the real data files from the build's resources folder and checks that their contents are
 * complete and agree with each other. The fixture points the paths at that folder and shares one
 * CatalogData among the catalogs, and each test loads one catalog and inspects the result. The
 * fixed counts and names describe the shipped files, so adding or removing an entry there means
 * changing them here as well.
 */
#include "CatalogFixtures.h"

#include "catalogs/CoDGametype.h"
#include "catalogs/CoDMapList.h"
#include "catalogs/CoDPlaylists.h"
#include "catalogs/CoDSettings.h"
#include "catalogs/CatalogData.h"

#include <gtest/gtest.h>

#include <set>

namespace vx::test {
namespace {

// Every shipped file loads, from the resources the build copied next to the
// programs, and describes what the console needs.
class ShippedDataTest : public ::testing::Test {
protected:
    // The body runs once all members exist and before any test starts, so the folder is set before
    // the first load.
    ShippedDataTest() { paths.setResourcesFolder(std::filesystem::path(VANTORELIX_BINARY_DIR) / "resources"); }

    // A helper rather than a test, so that gametypes and settings groups are held to the same
    // demands. The traces name the list and the setting, since a failure inside the loop would not
    // tell which one it was.
    void expectComplete(const DvarSettingList &list)
    {
        SCOPED_TRACE(list.name());
        EXPECT_FALSE(list.settingsList().empty());
        for (const auto &[name, setting] : list.settingsList()) {
            SCOPED_TRACE(name);
            EXPECT_FALSE(setting->dvar().empty());
            // A setting of any other type would refuse the values typed for it, as validateValue
            // accepts nothing for a type it does not know.
            EXPECT_TRUE(kTypes.count(setting->type()));
            EXPECT_FALSE(setting->settingDescription().empty());
            // Without a category the setting would be shown under the name of its own list.
            EXPECT_TRUE(setting->category());
            EXPECT_NE(setting->dvar(), "rcon_password"); // a secret is not a setting to show
        }
    }

    const std::set<std::string> kTypes{"bool", "int", "float", "string"};
    TempPaths paths;
    FakeAlerts alerts;
    FakeServer server;
    // A load that asks to quit, as for a missing file, fails the test. FAIL returns only from the
    // lambda, so the test itself goes on to its next check.
    CatalogData data{paths, alerts, [] { FAIL() << "quit"; }};
};

TEST_F(ShippedDataTest, GametypesHaveBothNamesAndCompleteSettings)
{
    CoDGametype gametypes(data);
    ASSERT_TRUE(gametypes.loadGametypeList());
    EXPECT_EQ(gametypes.gametypes().size(), 12u);
    std::set<std::string> dvarNames;
    for (const auto &gametype : gametypes.gametypes()) {
        EXPECT_FALSE(gametype->name().empty());
        // Must stop the test when there is no name, because the next line dereferences it.
        ASSERT_TRUE(gametype->dvarName());
        dvarNames.insert(*gametype->dvarName());
        expectComplete(*gametype);
    }
    // Twelve gametypes giving twelve different names also means that none is used twice.
    EXPECT_EQ(dvarNames, (std::set<std::string>{"dm", "dom", "sd", "sab", "tdm", "koth", "ctf", "dem", "oic", "hlnd",
                                                "gun", "shrp"}));
    EXPECT_EQ(gametypes.findGametypeByDvar("hlnd"), "Sticks and Stones");
    EXPECT_TRUE(alerts.shown.empty());
}

TEST_F(ShippedDataTest, BothSettingsFilesHaveCompleteGroups)
{
    CoDSettings settings(data, server);
    std::set<std::string> rankedDvars;
    // The ranked file must come first: its dvars are collected, then the unranked pass strikes out
    // each one it also has. What remains is known to the ranked file only.
    for (const bool ranked : {true, false}) {
        SCOPED_TRACE(ranked ? "ranked" : "unranked");
        ASSERT_TRUE(settings.loadSettings(ranked));
        EXPECT_GE(settings.settingsList().size(), 3u);
        for (const auto &group : settings.sortedSettingsValues()) {
            expectComplete(*group);
            for (const auto &[name, setting] : group->settingsList())
                if (ranked)
                    rankedDvars.insert(setting->dvar());
                else
                    rankedDvars.erase(setting->dvar());
        }
    }
    // The message is built only when the check fails, that is when the set has an entry, so
    // begin() can be dereferenced.
    EXPECT_TRUE(rankedDvars.empty()) << "the ranked file names " << *rankedDvars.begin()
                                     << ", which the unranked file does not";
    EXPECT_TRUE(alerts.shown.empty());
}

TEST_F(ShippedDataTest, AllMapsWithTheirPackExclusion)
{
    CoDMapList maps(data, server);
    ASSERT_TRUE(maps.loadMapList());
    EXPECT_EQ(maps.version(), "4.0");
    EXPECT_EQ(maps.maps().size(), 26u);
    EXPECT_EQ(maps.list().size(), 26u);
    std::map<std::string, int> perPack;
    for (const auto &map : maps.maps()) {
        EXPECT_FALSE(map.name.empty());
        // Searching backwards from position 0 can match only at the very start, so this tests for
        // the prefix.
        EXPECT_EQ(map.dvarName.rfind("mp_", 0), 0u) << map.dvarName;
        // Maps without an exclusion dvar are counted as "base". The groups expected below add up
        // to all maps: 14 + 4 + 4 + 4 = 26.
        ++perPack[map.excludeDvar.value_or("base")];
    }
    EXPECT_EQ(perPack, (std::map<std::string, int>{{"base", 14},
                                                   {"playlist_excludeDlc2", 4},
                                                   {"playlist_excludeDlc3", 4},
                                                   {"playlist_excludeDlc4", 4}}));
    EXPECT_EQ(maps.findMapByDvar("mp_cairo"), "Havana");
}

TEST_F(ShippedDataTest, PlaylistsLeaveOutTheWagerPlaylists)
{
    CoDPlaylists playlists(data);
    ASSERT_TRUE(playlists.loadPlaylists());
    EXPECT_EQ(playlists.gametypeList().size(), 12u);
    std::set<std::int64_t> numbers;
    for (const auto &playlist : playlists.playlistList())
        numbers.insert(playlist.ID);
    // A set drops repeated numbers, so equal sizes mean that every playlist has its own.
    EXPECT_EQ(numbers.size(), playlists.playlistList().size());
    // Of 57 playlists the four wager ones listed below are left out, which leaves 53.
    EXPECT_EQ(numbers.size(), 57u - 4u);
    for (const std::int64_t wager : {26, 27, 28, 29})
        EXPECT_EQ(numbers.count(wager), 0u);
    EXPECT_EQ(playlists.playlistList().front().name, "Team Deathmatch");
}

} // namespace
} // namespace vx::test
