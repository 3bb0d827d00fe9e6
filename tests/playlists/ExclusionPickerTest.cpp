// The map/gametype picker as the exclusion list opens it, through the dialogs fake.
#include "PlaylistFixtures.h"

#include "fakes/FakeDialogs.h"
#include "playlists/ExclusionPicker.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace vx::test {
namespace {

using Rows = std::vector<ExclusionRow>;
constexpr const char *kAnyG = ExclusionRow::kAnyGametype;
constexpr const char *kAnyM = ExclusionRow::kAnyMap;

bool holds(const std::vector<std::string> &names, const std::string &name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Add turns off for a single case, the two wildcard texts together. The empty strings of the last
// case are not the wildcard, so they leave Add on in this mode.
TEST(ExclusionPickerRules, AddIsOffOnlyForBothWildcards)
{
    struct Case {
        const char *map;
        const char *gametype;
        bool enabled;
    };
    const Case cases[] = {
        {kAnyM, kAnyG, false},
        {"Array", kAnyG, true},
        {kAnyM, "Team Deathmatch", true},
        {"Array", "Team Deathmatch", true},
        {"", "", true}, // the rotation's empty first items mean nothing here
    };
    for (const Case &c : cases)
        EXPECT_EQ(pairPickerAddEnabled(PairPickerMode::PlaylistExclusion, c.map, c.gametype), c.enabled)
            << c.map << " / " << c.gametype;
    // The first item of each list is the wildcard itself, so a picker nobody has touched starts on
    // the pair that keeps Add off.
    EXPECT_EQ(pairPickerFirstMap(PairPickerMode::PlaylistExclusion), kAnyM);
    EXPECT_EQ(pairPickerFirstGametype(PairPickerMode::PlaylistExclusion), kAnyG);
}

class ExclusionPickerTest : public ::testing::Test {
protected:
    // All three dvars start out empty, so the rows and edits a test sees come from the picker
    // alone.
    ExclusionPickerTest()
    {
        server.dvars = {{"playlist_excludeMap", ""}, {"playlist_excludeGametype", ""},
                        {"playlist_excludeGametypeMap", ""}};
    }

    ShippedCatalogs catalogs;
    // A reference into the catalogs, so a dvar set here is what the map list and the controller
    // read. It must stay below catalogs, because members are built in the order they are declared.
    FakeServer &server = catalogs.server;
    FakeAlerts alerts;
    FakeDialogs dialogs;
    FakePlaylistView view;
    // Declared last because it is built from the members above and must be destroyed before them.
    PlaylistController controller{server,
                                  alerts,
                                  catalogs.playlists,
                                  catalogs.maps,
                                  catalogs.gametypes,
                                  view,
                                  exclusionPicker(dialogs, catalogs.maps, catalogs.gametypes)};
};

TEST_F(ExclusionPickerTest, OffersEveryNameApplyCanWriteInCatalogOrder)
{
    controller.addPlaylistExclusion();
    // The picker is set once the controller has asked for it. The assert ends the test here rather
    // than reading through an empty picker.
    ASSERT_TRUE(dialogs.picker);
    const PairPickerSheet &sheet = dialogs.picker->sheet;
    EXPECT_EQ(sheet.mode, PairPickerMode::PlaylistExclusion);
    ASSERT_FALSE(sheet.maps.empty());
    EXPECT_EQ(sheet.maps.front(), catalogs.maps.maps().front().name);
    EXPECT_TRUE(holds(sheet.maps, "Berlin Wall"));
    EXPECT_TRUE(holds(sheet.gametypes, "Team Deathmatch"));
    // Equal counts show that the sheet lists the catalog's gametypes without a wildcard entry of
    // its own.
    EXPECT_EQ(sheet.gametypes.size(), catalogs.gametypes.gametypeList().size());
}

TEST_F(ExclusionPickerTest, ARankedServerOffersNoMapItTakesOut)
{
    server.ranked = true;
    // Being ranked and having this dvar at 1 together take out the pack that holds Berlin Wall.
    // Array is not in that pack and stays on offer.
    server.dvars["playlist_excludeDlc2"] = "1";
    controller.addPlaylistExclusion();
    ASSERT_TRUE(dialogs.picker);
    EXPECT_FALSE(holds(dialogs.picker->sheet.maps, "Berlin Wall"));
    EXPECT_TRUE(holds(dialogs.picker->sheet.maps, "Array"));
}

TEST_F(ExclusionPickerTest, EveryAddIsARowAndApplyWritesThem)
{
    // Reads the server's empty lists first, so that the rows picked below count as edits against
    // them.
    controller.updateControls();
    controller.addPlaylistExclusion();
    ASSERT_TRUE(dialogs.picker);
    // The picker hands back the map first and the gametype second, while a row holds the gametype
    // first. The pair ("Array", any gametype) therefore becomes the row {any gametype, "Array"}.
    dialogs.picker->picked("Array", kAnyG);
    dialogs.picker->picked(kAnyM, "Team Deathmatch");
    dialogs.picker->picked(kAnyM, kAnyG); // means nothing: no row
    dialogs.picker->picked("Nuketown", "Free-for-All");
    dialogs.closePicker();
    EXPECT_EQ(controller.exclusions(),
              (Rows{{kAnyG, "Array"}, {"Team Deathmatch", kAnyM}, {"Free-for-All", "Nuketown"}}));
    // Four picks give three edits, since the pair of two wildcards was passed over.
    EXPECT_EQ(view.note, "3 exclusions not applied");

    controller.applyPlaylistChangesButtonPressed();
    // The kind of row decides its dvar: a map alone, a gametype alone, or a pair written as
    // gametype then map. Display names become dvar names on the way, so Nuketown with Free-for-All
    // is written as "dm mp_nuked".
    EXPECT_EQ(server.commands, (std::vector<std::string>{"setadmindvar playlist_excludeMap \"mp_array\"",
                                                         "setadmindvar playlist_excludeGametype \"tdm\"",
                                                         "setadmindvar playlist_excludeGametypeMap \"dm mp_nuked\""}));
    EXPECT_EQ(view.note, "");
}

} // namespace
} // namespace vx::test
