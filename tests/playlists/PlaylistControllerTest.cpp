// The Playlists tab's controller over the shipped catalogs and a fake server.
#include "PlaylistFixtures.h"

#include "playlists/PlaylistController.h"

#include <gtest/gtest.h>

namespace vx::test {
namespace {

using Strings = std::vector<std::string>;
using Rows = std::vector<ExclusionRow>;
constexpr const char *kAnyG = ExclusionRow::kAnyGametype;
constexpr const char *kAnyM = ExclusionRow::kAnyMap;

// The server starts on playlist 2 with one excluded map and one excluded pair. The pair's map,
// mp_custom, is in no shipped catalog, so the tests also see how an unknown word is kept.
class PlaylistControllerTest : public ::testing::Test {
protected:
    PlaylistControllerTest()
    {
        server.dvars = {{"playlist", "2"},
                        {"playlist_excludeMap", "mp_nuked"},
                        {"playlist_excludeGametype", ""},
                        {"playlist_excludeGametypeMap", "tdm mp_custom"}};
    }

    // The index of a shipped playlist by number.
    std::size_t rowOf(std::int64_t id) const
    {
        const auto &all = catalogs.playlists.playlistList();
        for (std::size_t i = 0; i < all.size(); ++i)
            if (all[i].ID == id)
                return i;
        // The function returns a value, so it cannot use an ASSERT macro. ADD_FAILURE marks the
        // test as failed and lets it run on with row 0.
        ADD_FAILURE() << "no playlist " << id;
        return 0;
    }

    ShippedCatalogs catalogs;
    FakeServer &server = catalogs.server;
    FakeAlerts alerts;
    FakePlaylistView view;
    // Holds the callback the controller gives its picker, so a test can add rows as the picker
    // would, at a time it chooses. It is declared above the controller, whose picker function
    // writes to it.
    std::function<void(const ExclusionRow &)> pickerAdd;
    PlaylistController controller{server, alerts, catalogs.playlists, catalogs.maps, catalogs.gametypes, view,
                                  [this](std::function<void(const ExclusionRow &)> add) { pickerAdd = std::move(add); }};
};

TEST_F(PlaylistControllerTest, UpdateControlsShowsTheServersPlaylistAndExclusions)
{
    // The playlists are shown when the controller is built, before the first updateControls.
    EXPECT_EQ(view.playlists.size(), catalogs.playlists.playlistList().size());
    controller.updateControls();
    EXPECT_EQ(view.current, "Free For All");
    // Map exclusions come first and pairs last. The known words tdm and mp_nuked show as display
    // names, while mp_custom shows as the server wrote it.
    EXPECT_EQ(view.rows, (Rows{{kAnyG, "Nuketown"}, {"Team Deathmatch", "mp_custom"}}));
    EXPECT_EQ(view.note, "");
    EXPECT_FALSE(view.applyEnabled);

    // Text that is no number, a number no playlist has and an empty value each clear the name, so
    // the one shown before does not linger.
    for (const char *value : {"abc", "999", ""}) {
        server.dvars["playlist"] = value;
        controller.updateControls();
        EXPECT_EQ(view.current, "") << value;
    }
    server.dvars.erase("playlist");
    // 3.7 is read as 3, the number of Capture The Flag.
    server.dvars["playlist"] = "3.7"; // the whole-number part counts
    controller.updateControls();
    EXPECT_EQ(view.current, "Capture The Flag");
}

TEST_F(PlaylistControllerTest, ApplyWritesAllThreeDvarsAndKeepsTheUnknownPair)
{
    controller.updateControls();
    controller.addExclusionWithMap("<any map>", "Free-for-All");
    // The rows are now Nuketown, the mp_custom pair and the new Free-for-All, so index 0 is
    // Nuketown.
    view.exclusionSelection = {0};
    controller.deleteSelectedExclusions(); // Nuketown
    // One addition and one deletion: both kinds of edit count, although the list is as long as it
    // was before.
    EXPECT_EQ(view.note, "2 exclusions not applied");
    EXPECT_TRUE(view.applyEnabled);

    // Drops what was sent before, so that the comparison below sees the commands of Apply alone.
    server.commands.clear();
    controller.applyPlaylistChangesButtonPressed();
    // The map list is now empty and is still written, as "", because leaving out the command would
    // keep mp_nuked excluded on the server.
    EXPECT_EQ(server.commands, (Strings{"setadmindvar playlist_excludeMap \"\"",
                                        "setadmindvar playlist_excludeGametype \"dm\"",
                                        "setadmindvar playlist_excludeGametypeMap \"tdm mp_custom\""}));
    EXPECT_EQ(server.requests.size(), 1u); // all three in one request
    // The rows are back in the order of the dvars: the gametype row was added after the pair and
    // now stands before it.
    EXPECT_EQ(view.rows, (Rows{{"Free-for-All", kAnyM}, {"Team Deathmatch", "mp_custom"}}));
    EXPECT_EQ(view.note, "");
    EXPECT_FALSE(view.applyEnabled);
    EXPECT_TRUE(alerts.shown.empty());
}

TEST_F(PlaylistControllerTest, ApplyReportsEachFailedDvarAndGoesOn)
{
    server.packing = false; // one request each: each fails on its own
    // The replies are used in order, one for each set: the map list times out, the gametype list
    // succeeds and the pair list fails. That gives two alerts, each naming its own dvar.
    server.replies = {{RConResultTimedOut, "timed out"}, {RConResultSuccess, ""}, {RConResultError, "boom"}};
    controller.applyPlaylistChangesButtonPressed();
    ASSERT_EQ(alerts.shown.size(), 2u);
    EXPECT_EQ(alerts.shown[0].title, "Remote Command Failure");
    EXPECT_EQ(alerts.shown[0].text, "'playlist_excludeMap' returned an error: timed out");
    EXPECT_EQ(alerts.shown[1].text, "'playlist_excludeGametypeMap' returned an error: boom");
    // The timeout of the first set does not hold back the other two.
    EXPECT_EQ(server.commands.size(), 3u);
}

// What the server held goes back as it was, also a word that is a map's
// display name and the maps of packs a ranked server takes out; the picker's
// rows are checked when they are added.
TEST_F(PlaylistControllerTest, ApplyWritesBackEveryWordNobodyTouched)
{
    server.ranked = true;
    server.dvars["playlist_excludeDlc2"] = "1";
    // Three words, since only spaces separate them. Silo is a map's display name rather than its
    // dvar name, and mp_a\tmp_b is one word with a tab in it.
    server.dvars["playlist_excludeMap"] = "Silo mp_berlinwall2 mp_a\tmp_b";
    server.dvars["playlist_excludeGametypeMap"] = "tdm mp_berlinwall2";
    controller.updateControls();
    EXPECT_EQ(view.rows, (Rows{{kAnyG, "Silo"}, {kAnyG, "Berlin Wall"}, {kAnyG, "mp_a\tmp_b"},
                               {"Team Deathmatch", "Berlin Wall"}}));

    // Refused, because a new row has to name a map the server plays. The row with the same map
    // read from the server stays in the list.
    controller.addExclusionWithMap("Berlin Wall", "Free-for-All");
    controller.addExclusionWithMap("Array", "<any gametype>");
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_EQ(alerts.shown[0].title, "Exclusion Not Added");
    EXPECT_EQ(alerts.shown[0].text, "This server does not play 'Berlin Wall': its map pack is taken out.");
    // The refused row leaves no edit behind, so Array is the one counted.
    EXPECT_EQ(view.note, "1 exclusion not applied");

    server.commands.clear();
    controller.applyPlaylistChangesButtonPressed();
    // The new mp_array goes after the words already held. Silo is not turned into mp_silo, and the
    // pack's map stays excluded.
    EXPECT_EQ(server.commands, (Strings{"setadmindvar playlist_excludeMap \"Silo mp_berlinwall2 mp_a\tmp_b mp_array\"",
                                        "setadmindvar playlist_excludeGametype \"\"",
                                        "setadmindvar playlist_excludeGametypeMap \"tdm mp_berlinwall2\""}));
}

TEST_F(PlaylistControllerTest, AnExclusionTheListHoldsIsRefused)
{
    // In capitals, while the catalog's dvar name is tdm, so the comparison has to ignore case to
    // find the duplicate below.
    server.dvars["playlist_excludeGametype"] = "TDM";
    controller.updateControls();
    controller.addExclusionWithMap("Nuketown", "<any gametype>");
    controller.addExclusionWithMap("<any map>", "Team Deathmatch"); // the server wrote it in capitals
    controller.addExclusionWithMap("Nuketown", "Team Deathmatch"); // a pair is no map exclusion
    controller.addExclusionWithMap("Nuketown", "Team Deathmatch");
    // Of the four additions the third is accepted. The first two repeat rows from the server, and
    // the fourth repeats the third, so rows not yet applied count as duplicates too.
    ASSERT_EQ(alerts.shown.size(), 3u);
    EXPECT_EQ(alerts.shown[0].text, "The list already excludes Nuketown.");
    EXPECT_EQ(alerts.shown[1].text, "The list already excludes Team Deathmatch.");
    EXPECT_EQ(alerts.shown[2].text, "The list already excludes Team Deathmatch on Nuketown.");
    EXPECT_EQ(view.note, "1 exclusion not applied");
}

// A config load changed the server's list: the tab shows the new list, with
// the administrator's edits not yet applied carried over.
TEST_F(PlaylistControllerTest, AfterAConfigLoadTheTabShowsTheServersNewList)
{
    controller.updateControls();
    server.dvars["playlist_excludeMap"] = "mp_array mp_cracked";
    // Reads the dvars again and carries over the edits made since the last read. There are none
    // yet, so the new list replaces the old one and Nuketown is gone.
    controller.serverValuesChanged();
    EXPECT_EQ(view.rows, (Rows{{kAnyG, "Array"}, {kAnyG, "Cracked"}, {"Team Deathmatch", "mp_custom"}}));
    EXPECT_EQ(view.note, "");

    // Delete the first row and Apply: the other row loaded stays.
    view.exclusionSelection = {0};
    controller.deleteSelectedExclusions();
    server.commands.clear();
    controller.applyPlaylistChangesButtonPressed();
    // The first command is the one for the map list. It has to be built from the list just loaded:
    // built from the older one, it would lose mp_cracked.
    EXPECT_EQ(server.commands[0], "setadmindvar playlist_excludeMap \"mp_cracked\"");

    controller.addExclusionWithMap("<any map>", "Free-for-All");
    server.dvars["playlist_excludeMap"] = "mp_nuked";
    controller.serverValuesChanged();
    // The addition goes after everything the server now holds, even after the pair, because it is
    // carried over as an edit and not sorted in by kind.
    EXPECT_EQ(view.rows, (Rows{{kAnyG, "Nuketown"}, {"Team Deathmatch", "mp_custom"}, {"Free-for-All", kAnyM}}));
    // The deletion of Array was applied earlier and no longer counts, which leaves the addition.
    EXPECT_EQ(view.note, "1 exclusion not applied");
}

TEST_F(PlaylistControllerTest, StartOnAnUnrankedServerRotatesTheMap)
{
    // The view reports selected rows as indexes into the shown list, while the command carries the
    // playlist's number. rowOf turns 4 into its index, and the controller has to turn it back.
    view.playlistSelection = {rowOf(4)};
    controller.startPlaylistButtonPressed();
    EXPECT_EQ(server.commands, (Strings{"setadmindvar playlist \"4\"", "map_rotate"}));
    EXPECT_EQ(view.current, catalogs.playlists.playlistList()[rowOf(4)].name);
    EXPECT_TRUE(alerts.shown.empty());

    // The first reply is for the set and the second for map_rotate, so this start gets through the
    // set and fails at the rotation.
    server.replies = {{RConResultSuccess, ""}, {RConResultTimedOut, "no reply"}};
    controller.startPlaylistButtonPressed();
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_EQ(alerts.shown[0].text, "'map_rotate' returned an error: no reply");
}

TEST_F(PlaylistControllerTest, StartOnARankedServerSaysItIsQueued)
{
    server.ranked = true;
    view.playlistSelection = {rowOf(1)};
    controller.startPlaylistButtonPressed();
    // No map_rotate is sent to a ranked server: the running map is left to finish, and the alert
    // tells the administrator so.
    EXPECT_EQ(server.commands, (Strings{"setadmindvar playlist \"1\""}));
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_EQ(alerts.shown[0].title, "Playlist Has Been Queued");
    EXPECT_EQ(alerts.shown[0].text,
              "The \"Team Deathmatch\" playlist will begin as soon as the current map completes.");
}

TEST_F(PlaylistControllerTest, StartStopsAfterAFailedSetAndNeedsASelection)
{
    // Nothing is selected yet, so nothing may be sent.
    controller.startPlaylistButtonPressed();
    EXPECT_TRUE(server.commands.empty());

    view.playlistSelection = {rowOf(1)};
    server.replies = {{RConResultInvalidPassword, "Invalid password."}};
    controller.startPlaylistButtonPressed();
    // After the failed set no map_rotate follows, since it would end the current map without
    // changing the playlist.
    EXPECT_EQ(server.commands, (Strings{"setadmindvar playlist \"1\""}));
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_EQ(alerts.shown[0].text, "'playlist' returned an error: Invalid password.");
    // The set did not take effect, so the tab still names playlist 2 and not the one selected.
    EXPECT_EQ(view.current, "Free For All");
}

// A set the engine refuses inside a successful exchange is a failed set.
TEST_F(PlaylistControllerTest, TheEnginesRefusalsAreFailedSets)
{
    view.playlistSelection = {rowOf(4)};
    // The exchange itself reports success and the refusal is found in the reply's text alone, so a
    // check of the result code would miss it.
    server.setReplies = {{RConResultSuccess, "playlist is write protected.\n"}};
    controller.startPlaylistButtonPressed();
    EXPECT_EQ(server.commands, (Strings{"setadmindvar playlist \"4\""})); // no map_rotate
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_EQ(alerts.shown[0].title, "Remote Command Failure");
    EXPECT_EQ(alerts.shown[0].text, "'playlist' returned an error: playlist is write protected.\n");

    // The second of Apply's three sets is refused. The alert from the failed start is still
    // recorded, so the new one is at index 1.
    server.setReplies = {{RConResultSuccess, ""},
                         {RConResultSuccess, "setadmindvar failed: dvar 'playlist_excludeGametype' not found.\n"}};
    controller.applyPlaylistChangesButtonPressed();
    ASSERT_EQ(alerts.shown.size(), 2u);
    EXPECT_EQ(alerts.shown[1].text, "'playlist_excludeGametype' returned an error: setadmindvar failed: dvar "
                                    "'playlist_excludeGametype' not found.\n");
}

TEST_F(PlaylistControllerTest, StartKeepsRowsNotYetApplied)
{
    controller.updateControls();
    controller.addExclusionWithMap("Array", "<any gametype>");
    view.playlistSelection = {rowOf(1)};
    controller.startPlaylistButtonPressed();
    // Starting a playlist must not reload the list over the administrator's edits: the added row
    // is still last and still counts as not applied.
    EXPECT_EQ(view.rows.back(), (ExclusionRow{kAnyG, "Array"}));
    EXPECT_EQ(view.note, "1 exclusion not applied");
}

TEST_F(PlaylistControllerTest, PickerAddsEveryPairItHandsBack)
{
    controller.updateControls();
    controller.addPlaylistExclusion();
    // Calling an empty std::function throws, so the test stops here if the controller never opened
    // the picker.
    ASSERT_TRUE(pickerAdd);
    pickerAdd({"Team Deathmatch", "Array"});
    pickerAdd({"Free-for-All", kAnyM});
    // Two rows from the server and two from the picker. The same callback is called twice, so it
    // has to stay usable after the first addition, and the new rows start at index 2.
    EXPECT_EQ(controller.exclusions().size(), 4u);
    EXPECT_EQ(controller.exclusions()[2], (ExclusionRow{"Team Deathmatch", "Array"}));
    EXPECT_EQ(view.note, "2 exclusions not applied");
}

TEST_F(PlaylistControllerTest, LeavingWithUnappliedRowsAsksFirst)
{
    controller.updateControls();
    // With no edits the answer is yes at once, and no question is shown.
    EXPECT_TRUE(controller.confirmLeavingUnappliedExclusions());
    EXPECT_TRUE(alerts.shown.empty());

    controller.addExclusionWithMap("Array", "<any gametype>");
    // A no keeps the administrator on the tab with the list untouched: two rows from the server
    // and the one added.
    alerts.answers = {false};
    EXPECT_FALSE(controller.confirmLeavingUnappliedExclusions());
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_TRUE(alerts.shown[0].question);
    EXPECT_EQ(alerts.shown[0].title, "Unapplied Exclusions");
    EXPECT_EQ(controller.exclusions().size(), 3u);

    // A yes also discards the edits. The added row goes, the server's two rows remain and Apply
    // turns off.
    alerts.answers = {true};
    EXPECT_TRUE(controller.confirmLeavingUnappliedExclusions());
    EXPECT_EQ(controller.exclusions().size(), 2u);
    EXPECT_FALSE(view.applyEnabled);
}

} // namespace
} // namespace vx::test
