/*
 * Checks the gametype, settings and map catalogs against small XML files, and then the hooks that
 * load them for a connection. Each test ships its files, loads a catalog and looks at its lists,
 * its lookups and its selection. Loads go through one CatalogData, while the fake server supplies
 * the ranked state and the cached dvars that steer settings and maps. Shipping a type again within
 * a test replaces the earlier text for the next load.
 */
#include "CatalogFixtures.h"

#include "catalogs/CatalogConnectHooks.h"
#include "catalogs/CoDGametype.h"
#include "catalogs/CoDMapList.h"
#include "catalogs/CoDSettings.h"
#include "catalogs/CatalogData.h"

#include <gtest/gtest.h>

namespace vx::test {
namespace {

// Nothing is escaped, so the arguments must be free of markup. An empty dvar still writes the
// element, which gives a setting without a dvar.
std::string settingXml(const std::string &name, const std::string &dvar)
{
    return "<DvarSetting><name>" + name + "</name><dvar>" + dvar + "</dvar></DvarSetting>";
}

class CatalogsTest : public ::testing::Test {
protected:
    void ship(const std::string &type, const std::string &xml)
    {
        writeFileText(dirs.shipped("Vantorelix.default." + type), xml);
        // A newer shipped copy each time, so every load sees the new text.
        std::filesystem::last_write_time(dirs.shipped("Vantorelix.default." + type), fileTime(++m_clock));
    }

    // Each catalog is constructed from the data, and two of them also from the server, so these
    // must be declared first.
    CatalogPaths dirs;
    FakeAlerts alerts;
    FakeServer server;
    CatalogData data{dirs.paths, alerts, [] {}};
    CoDGametype gametypes{data};
    CoDSettings settings{data, server};
    CoDMapList maps{data, server};

private:
    // Shared by all types and only counted up, so a file shipped again is later than its previous
    // text.
    int m_clock = 0;
};

// Holds one gametype inside a group, two of the same name and one without a name. The nested one
// is found and the nameless one dropped, which leaves three in the list and two distinct names.
const char *kGametypes = "<root><version>2.1</version>"
                         "<Gametype><name>Team Deathmatch</name><dvarName>tdm</dvarName>"
                         "<DvarSetting><name>Time Limit</name><dvar>scr_tdm_timelimit</dvar></DvarSetting>"
                         "</Gametype>"
                         "<group><Gametype><name>Free-for-All</name><dvarName>dm</dvarName></Gametype></group>"
                         "<Gametype><name>Team Deathmatch</name><dvarName>tdm2</dvarName></Gametype>"
                         "<Gametype><dvarName>nameless</dvarName></Gametype>"
                         "</root>";

TEST_F(CatalogsTest, GametypeLookups)
{
    ship("gametypes", kGametypes);
    std::vector<ChangePhase> selections;
    // Subscribed before the load, because the load itself makes the selection that is to be
    // observed.
    gametypes.selectedSettingsChanges().subscribe([&](ChangePhase p) { selections.push_back(p); });
    ASSERT_TRUE(gametypes.loadGametypeList());

    EXPECT_EQ(gametypes.version(), "2.1");
    EXPECT_EQ(gametypes.gametypes().size(), 3u); // both of one name are listed
    EXPECT_EQ(gametypes.gametypeList().size(), 2u);
    EXPECT_EQ(gametypes.gametypeList().at("Team Deathmatch")->dvarName(), "tdm2"); // the later wins
    EXPECT_EQ(gametypes.findGametypeByName("Team Deathmatch")->dvarName(), "tdm2");
    EXPECT_EQ(gametypes.findGametypeByName("team deathmatch"), nullptr);
    EXPECT_EQ(gametypes.findGametypeByDvar("dm"), "Free-for-All");
    // An unknown dvar name comes back unchanged, so a caller has something to show.
    EXPECT_EQ(gametypes.findGametypeByDvar("koth"), "koth");

    // The first gametype is selected and the outline told so.
    ASSERT_TRUE(gametypes.selectedSettingList());
    // The selection follows file order and is therefore tdm, although looking up the same name
    // gives tdm2.
    EXPECT_EQ(gametypes.selectedSettingList()->dvarName(), "tdm");
    EXPECT_EQ(gametypes.selectedSettings().size(), 1u);
    // One load sends exactly one pair, the announcement first and the completed change after it.
    EXPECT_EQ(selections, (std::vector<ChangePhase>{ChangePhase::AboutToChange, ChangePhase::Changed}));
}

TEST_F(CatalogsTest, AFailedLoadKeepsWhatTheCatalogHeldAndAnEmptyFileSelectsNothing)
{
    ship("gametypes", kGametypes);
    ASSERT_TRUE(gametypes.loadGametypeList());
    // The elements are never closed, so parsing fails and the three gametypes and the selection
    // stay.
    ship("gametypes", "<root><Gametype>");
    EXPECT_FALSE(gametypes.loadGametypeList());
    EXPECT_EQ(alerts.shown.size(), 1u);
    EXPECT_EQ(gametypes.gametypes().size(), 3u);
    EXPECT_TRUE(gametypes.selectedSettingList());

    // Well-formed but without gametypes: this load succeeds, so it clears the list and the
    // selection where the failed one kept them.
    ship("gametypes", "<root/>");
    ASSERT_TRUE(gametypes.loadGametypeList());
    EXPECT_TRUE(gametypes.gametypes().empty());
    EXPECT_EQ(gametypes.version(), "2.1"); // no version element: the old one stays
    EXPECT_FALSE(gametypes.selectedSettingList());
    EXPECT_TRUE(gametypes.selectedSettings().empty());
}

TEST_F(CatalogsTest, SettingsGroupsDropVoipAndSortIgnoringCase)
{
    // The whole name is compared, ignoring case: VOIP and Voip go, voip chat stays. Beta stands
    // before alpha in the file, so the expected order can come only from sorting.
    ship("gameSettingsUnranked", "<r><SettingInst><name>VOIP</name></SettingInst>"
                                 "<SettingInst><name>Voip</name></SettingInst>"
                                 "<SettingInst><name>voip chat</name></SettingInst>"
                                 "<SettingInst><name>Beta</name>" + settingXml("b", "sv_b") + "</SettingInst>"
                                 "<SettingInst><name>alpha</name>" + settingXml("a", "sv_a") + "</SettingInst></r>");
    ship("gameSettingsRanked", "<r><SettingInst><name>Ranked</name></SettingInst></r>");
    ASSERT_TRUE(settings.loadSettings());

    std::vector<std::string> order;
    for (const auto &group : settings.sortedSettingsValues())
        order.push_back(group->name());
    EXPECT_EQ(order, (std::vector<std::string>{"alpha", "Beta", "voip chat"}));
    // The default selection is the first group in sorted order, not in file order.
    EXPECT_EQ(settings.selectedSettingList(), "alpha");
    ASSERT_EQ(settings.selectedSettings().size(), 1u);
    // The selected entry is the group itself; the setting inside it is named a.
    EXPECT_EQ(settings.selectedSettings()[0]->name(), "alpha");

    // A ranked server brings the ranked groups instead.
    server.ranked = true;
    ASSERT_TRUE(settings.loadSettings());
    EXPECT_EQ(settings.settingsList().size(), 1u);
    EXPECT_EQ(settings.selectedSettingList(), "Ranked");

    // With its one group dropped the list is empty, yet the load still succeeds and the earlier
    // selection of Ranked is cleared.
    ship("gameSettingsRanked", "<r><SettingInst><name>voip</name></SettingInst></r>");
    ASSERT_TRUE(settings.loadSettings());
    EXPECT_TRUE(settings.settingsList().empty());
    EXPECT_EQ(settings.selectedSettingList(), std::nullopt);
}

TEST_F(CatalogsTest, MapLookupsAndTheRankedFilter)
{
    ship("maps", "<r><version>4.0</version>"
                 "<Map><name>Nuketown</name><dvarName>mp_nuked</dvarName></Map>"
                 "<Map><name>Kowloon</name><dvarName>mp_kowloon</dvarName><excludeDvar>playlist_excludeDlc2</excludeDvar></Map>"
                 "<Map><name>Hotel</name><dvarName>mp_hotel</dvarName><excludeDvar>playlist_excludeDlc3</excludeDvar></Map>"
                 "<Map><name>Silo</name><dvarName>mp_silo</dvarName><excludeDvar>playlist_excludeDlc4</excludeDvar></Map>"
                 "<Map><name>Zoo</name><dvarName>mp_zoo</dvarName><excludeDvar>playlist_excludeDlc5</excludeDvar></Map>"
                 "<Map><name>Nuketown</name><dvarName>mp_nuked2</dvarName></Map></r>");
    ASSERT_TRUE(maps.loadMapList());
    EXPECT_EQ(maps.version(), "4.0");
    EXPECT_EQ(maps.maps().size(), 6u);
    // Six maps give five entries because Nuketown occurs twice, and the later one is kept.
    EXPECT_EQ(maps.list().size(), 5u);
    EXPECT_EQ(maps.list().at("Nuketown").dvarName, "mp_nuked2");
    EXPECT_EQ(maps.findMapByDvar("mp_hotel"), "Hotel");
    EXPECT_EQ(maps.findMapByDvar("mp_unknown"), "mp_unknown");
    EXPECT_EQ(maps.findMapByDvar("MP_HOTEL"), "MP_HOTEL");

    // The four excluding dvars cover a set value, a zero, an empty text and, for Zoo, no entry at
    // all.
    server.dvars = {{"playlist_excludeDlc2", "1"}, {"playlist_excludeDlc3", "0"}, {"playlist_excludeDlc4", ""}};
    EXPECT_EQ(maps.filteredList(), maps.list()); // not ranked: nothing is filtered
    // No load follows this change: the filter looks at the server when it is called. A map is left
    // out for 1 and for an empty value, and kept for 0 or when the dvar is not cached.
    server.ranked = true;
    const auto filtered = maps.filteredList();
    EXPECT_EQ(filtered.count("Kowloon"), 0u); // "1"
    EXPECT_EQ(filtered.count("Hotel"), 1u);   // "0"
    EXPECT_EQ(filtered.count("Silo"), 0u);    // the empty text
    EXPECT_EQ(filtered.count("Zoo"), 1u);     // not cached
    EXPECT_EQ(filtered.count("Nuketown"), 1u);
}

TEST_F(CatalogsTest, ConnectHooksListEachDvarOnceAndGametypesOnlyWhenUnranked)
{
    // The time limit comes first in the file but second in the expected list, so the hooks do not
    // pass on file order.
    ship("gametypes", "<r><Gametype><name>Team Deathmatch</name><dvarName>tdm</dvarName>" +
                          settingXml("Time Limit", "scr_tdm_timelimit") + settingXml("Name", "sv_hostname") +
                          "</Gametype></r>");
    // The same dvar twice and an empty one must shrink to a single entry.
    ship("gameSettingsUnranked", "<r><SettingInst><name>Server</name>" + settingXml("Name", "sv_hostname") +
                                     settingXml("Again", "sv_hostname") + settingXml("No dvar", "") +
                                     "</SettingInst></r>");
    ship("gameSettingsRanked", "<r><SettingInst><name>Server</name>" + settingXml("Name", "sv_hostname") +
                                   "</SettingInst></r>");
    int playlistUpdates = 0;
    CatalogConnectHooks hooks(gametypes, settings, [&] { ++playlistUpdates; });

    const CatalogDvars unranked = hooks.loadCatalogsAndListDvars(false);
    EXPECT_EQ(unranked.settings, std::vector<std::string>{"sv_hostname"});
    ASSERT_EQ(unranked.gametypes.size(), 1u);
    EXPECT_EQ(unranked.gametypes[0].first, "tdm");
    // sv_hostname is listed here although the settings have it too: duplicates are removed within
    // a list, not between the two.
    EXPECT_EQ(unranked.gametypes[0].second, (std::vector<std::string>{"sv_hostname", "scr_tdm_timelimit"}));
    // The test never loads the gametypes itself, so this shows that the hooks filled the catalog.
    EXPECT_EQ(gametypes.gametypes().size(), 1u);
    // Both settings files name the same dvar, so the missing gametypes are what tells this result
    // from the unranked one.
    const CatalogDvars ranked = hooks.loadCatalogsAndListDvars(true);
    EXPECT_EQ(ranked.settings, std::vector<std::string>{"sv_hostname"});
    EXPECT_TRUE(ranked.gametypes.empty());
    hooks.updatePlaylistControls();
    // A count of one also shows that neither load above called the playlist callback.
    EXPECT_EQ(playlistUpdates, 1);
}

} // namespace
} // namespace vx::test
