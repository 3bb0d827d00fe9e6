/*
 * Checks how the catalogs of several windows share one CatalogData: what is parsed once, what is
 * read again and what stays separate. Tests write small files into a temporary resources folder,
 * load them through the catalogs and then edit, replace or remove them between loads. File times
 * are set by hand, since they take part in deciding which copy is read. The parse counter, the
 * recorded alerts and the quit counter show what each load did.
 */
#include "CatalogFixtures.h"

#include "catalogs/CatalogData.h"
#include "catalogs/CoDGametype.h"
#include "catalogs/CoDMapList.h"
#include "catalogs/CoDPlaylists.h"
#include "catalogs/CoDSettings.h"

#include <gtest/gtest.h>

#include <functional>

namespace vx::test {
namespace {

namespace fs = std::filesystem;

// The name goes in unescaped, so it must hold no XML markup. Two names of equal length give files
// of equal size, which one of the refresh cases relies on.
std::string gametypesXml(const std::string &name)
{
    return "<r><Gametype><name>" + name + "</name><dvarName>x</dvarName></Gametype></r>";
}

std::string groupsXml(const std::string &first, const std::string &second)
{
    return "<r><SettingInst><name>" + first + "</name></SettingInst><SettingInst><name>" + second +
           "</name></SettingInst></r>";
}

// One program's data and the catalogs of two windows over it.
class CatalogDataTest : public ::testing::Test {
protected:
    // The members are already constructed when this body runs, so the CatalogData exists before
    // any of these files do. The four XML files get time 0, the base that the later edits are
    // measured against.
    CatalogDataTest()
    {
        writeFileText(dirs.shipped("Vantorelix.default.gametypes"), gametypesXml("Team Deathmatch"));
        writeFileText(dirs.shipped("Vantorelix.default.gameSettingsUnranked"), groupsXml("Alpha", "Beta"));
        writeFileText(dirs.shipped("Vantorelix.default.gameSettingsRanked"), groupsXml("Ranked A", "Ranked B"));
        writeFileText(dirs.shipped("Vantorelix.default.maps"),
                      "<r><version>4.0</version><Map><name>Nuketown</name><dvarName>mp_nuked</dvarName></Map></r>");
        writeFileText(dirs.shipped("playlists_mp.info"), "playlist 1\nname english \"P\"\ndescription english \"D\"\n");
        for (const char *name : {"gametypes", "gameSettingsUnranked", "gameSettingsRanked", "maps"})
            fs::last_write_time(dirs.shipped(std::string("Vantorelix.default.") + name), fileTime(0));
    }

    // A stand-alone set of catalogs with its own server; the CatalogData is the one thing windows
    // share. The server is declared before the settings and maps because both are constructed with
    // it.
    struct Window {
        explicit Window(CatalogData &data)
            : gametypes(data), settings(data, server), maps(data, server), playlists(data)
        {
        }
        bool loadAll()
        {
            // The chain stops at the first failing load, leaving the catalogs after it unloaded.
            return maps.loadMapList() && playlists.loadPlaylists() && gametypes.loadGametypeList() &&
                   settings.loadSettings();
        }
        FakeServer server;
        CoDGametype gametypes;
        CoDSettings settings;
        CoDMapList maps;
        CoDPlaylists playlists;
    };

    CatalogPaths dirs;
    FakeAlerts alerts;
    int quits = 0;
    // Declared last because it is constructed from the paths and the alerts. The callback counts
    // requests to end the program instead of ending the test.
    CatalogData data{dirs.paths, alerts, [this] { ++quits; }};
};

TEST_F(CatalogDataTest, AFurtherWindowParsesNothingAndKeepsItsOwnChoices)
{
    Window first(data), second(data);
    // Set before loading, because the server's ranked state picks which settings file is read.
    second.server.ranked = true;
    ASSERT_TRUE(first.loadAll());
    const int parsed = data.parses();
    // One parse each for maps, playlists, gametypes and the unranked settings.
    EXPECT_EQ(parsed, 4);
    ASSERT_TRUE(second.loadAll());
    ASSERT_TRUE(first.loadAll()); // the next connection of the first window
    EXPECT_TRUE(alerts.shown.empty());
    // Only the ranked settings, which no window had read yet.
    EXPECT_EQ(data.parses(), parsed + 1);

    // One set of setting objects for both windows.
    EXPECT_EQ(first.gametypes.gametypes().front(), second.gametypes.gametypes().front());
    EXPECT_EQ(first.maps.maps().size(), 1u);
    EXPECT_EQ(second.playlists.playlistList().size(), 1u);
    // Each window's settings follow its own server, its selections are its own.
    EXPECT_EQ(first.settings.settingsList().count("Alpha"), 1u);
    EXPECT_EQ(second.settings.settingsList().count("Ranked A"), 1u);
    // From here the first window alone changes its selections. The second must still have what its
    // own load chose: its first settings group, a gametype and no map, since loading maps selects
    // none.
    first.settings.setSelectedSettingList("Beta");
    first.maps.setSelectedMap(first.maps.maps().front());
    first.gametypes.setSelectedGametypeList(nullptr);
    EXPECT_EQ(second.settings.selectedSettingList(), "Ranked A");
    EXPECT_FALSE(second.maps.selectedMap());
    EXPECT_TRUE(second.gametypes.selectedGametypeList());
}

TEST_F(CatalogDataTest, AChangedFileIsReadAgainByTheRefreshRule)
{
    struct Case {
        const char *what;
        std::function<void(CatalogPaths &)> change;
        std::string expectedName; // the gametype the next load lists
    };
    const std::string userCopy = "Vantorelix.exe.gametypes";
    // Each change receives the folders of its own case as a parameter, which hides the fixture's
    // member of the same name.
    const std::vector<Case> cases = {
        {"the administrator edits his copy",
         [&](CatalogPaths &dirs) {
             writeFileText(dirs.user(userCopy), gametypesXml("Edited"));
             fs::last_write_time(dirs.user(userCopy), fileTime(10));
         },
         "Edited"},
        {"a later shipped copy comes",
         [](CatalogPaths &dirs) {
             writeFileText(dirs.shipped("Vantorelix.default.gametypes"), gametypesXml("Shipped Later"));
             fs::last_write_time(dirs.shipped("Vantorelix.default.gametypes"), fileTime(50));
         },
         "Shipped Later"},
        {"another file of the same size and time takes the user copy's place",
         [&](CatalogPaths &dirs) {
             // Other Gametype! and Team Deathmatch both have 15 characters, and the time is 0
             // again, so neither size nor time reveals the change. The file is prepared under
             // another name and then renamed into place, so the path leads to a different file.
             writeFileText(dirs.user("elsewhere"), gametypesXml("Other Gametype!"));
             fs::last_write_time(dirs.user("elsewhere"), fileTime(0));
             fs::rename(dirs.user("elsewhere"), dirs.user(userCopy));
         },
         "Other Gametype!"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // These locals hide the fixture's members, so each case starts with fresh folders and
        // nothing parsed.
        CatalogPaths dirs;
        FakeAlerts alerts;
        writeFileText(dirs.shipped("Vantorelix.default.gametypes"), gametypesXml("Team Deathmatch"));
        fs::last_write_time(dirs.shipped("Vantorelix.default.gametypes"), fileTime(0));
        CatalogData data(dirs.paths, alerts, [] {});
        CoDGametype gametypes(data);
        // The first load must come before the change, or there would be no earlier result that
        // could wrongly be reused.
        ASSERT_TRUE(gametypes.loadGametypeList());
        c.change(dirs);
        ASSERT_TRUE(gametypes.loadGametypeList());
        EXPECT_EQ(gametypes.gametypes().front()->name(), c.expectedName);
        EXPECT_TRUE(alerts.shown.empty());
    }
}

TEST_F(CatalogDataTest, AFailedReadIsTriedAndReportedAgainAtTheNextLoad)
{
    Window window(data);
    ASSERT_TRUE(window.loadAll());
    // Edited copies, later than the shipped one, so they are kept.
    const auto edit = [this](const std::string &text, int time) {
        writeFileText(dirs.user("Vantorelix.exe.gametypes"), text);
        fs::last_write_time(dirs.user("Vantorelix.exe.gametypes"), fileTime(time));
    };
    edit("<r><Gametype>", 10);
    fs::remove(dirs.shipped("playlists_mp.info"));
    // Two files are broken, so each round adds two alerts: 2 after the first, 4 after the second.
    // A remembered failure that was not reported again would leave the count at 2.
    for (int load = 1; load <= 2; ++load) {
        EXPECT_FALSE(window.gametypes.loadGametypeList());
        EXPECT_FALSE(window.playlists.loadPlaylists());
        EXPECT_EQ(alerts.shown.size(), 2u * load);
    }
    // The catalog keeps what it held; a further window over the broken file has nothing.
    EXPECT_EQ(window.gametypes.gametypes().size(), 1u);
    Window further(data);
    EXPECT_FALSE(further.gametypes.loadGametypeList());
    EXPECT_TRUE(further.gametypes.gametypes().empty());

    // The mended text gets time 20, later than the broken one's 10. The further window, empty
    // until now, recovers through an ordinary load.
    edit(gametypesXml("Mended"), 20);
    ASSERT_TRUE(further.gametypes.loadGametypeList());
    EXPECT_EQ(further.gametypes.gametypes().front()->name(), "Mended");

    // A missing shipped file still ends the program at each load.
    fs::remove(dirs.user("Vantorelix.exe.maps"));
    fs::remove(dirs.shipped("Vantorelix.default.maps"));
    EXPECT_FALSE(window.maps.loadMapList());
    EXPECT_FALSE(further.maps.loadMapList());
    // One request from each of the two windows. In the test the callback returns, so the load goes
    // on to report failure and the first window keeps its map.
    EXPECT_EQ(quits, 2);
    EXPECT_EQ(window.maps.maps().size(), 1u);
}

} // namespace
} // namespace vx::test
