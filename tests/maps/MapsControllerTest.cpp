// The Maps tab's logic against a faked server connection.
#include "maps/MapsController.h"

#include "MapsFakes.h"
#include "fakes/FakeAlerts.h"
#include "fakes/FakeDialogs.h"
#include "fakes/FakeServer.h"
#include "fakes/ManualScheduler.h"
#include "fakes/MemoryPreferences.h"
#include "fakes/TempPaths.h"
#include "rotations/CoDMapRotation.h"

#include <gtest/gtest.h>

#include <functional>

namespace vx::test {
namespace {

using namespace std::chrono_literals;
using Strings = std::vector<std::string>;
using Rows = std::vector<ServerRotationRow>;

RConReply value(const std::string &dvar, const std::string &v)
{
    return {RConResultSuccess, "\"" + dvar + "\" is: \"" + v + "\" default: \"\"\n"};
}
const RConReply kTimeout{RConResultTimedOut, "The server did not answer."};

class MapsControllerTest : public ::testing::Test {
protected:
    MapsControllerTest() { prefs.registerDefaults({{"autoupdateMaps", false}, {"autoupdateMapsInterval", 30LL}}); }

    FakeServer server;
    FakeMapNames names;
    FakeMapsView view;
    FakeAlerts alerts;
    ManualScheduler scheduler;
    MemoryPreferences prefs;
    MapsController maps{server, names, view, alerts, scheduler, prefs};
};

TEST_F(MapsControllerTest, AFullRefreshReadsTheRotationAndTheNextMap)
{
    server.replies = {value("g_gametype", "sd"), value("mapname", "mp_zz"),
                      value("sv_mapRotation", "gametype tdm map mp_a map mp_b gametype dm map mp_c"),
                      value("sv_mapRotationCurrent", "gametype dm map mp_c")};
    maps.updateMapList(MapsController::kEverything);
    EXPECT_EQ(server.commands, (Strings{"g_gametype", "mapname", "sv_mapRotation", "sv_mapRotationCurrent"}));
    EXPECT_EQ(view.gametype, "Search and Destroy");
    EXPECT_EQ(view.map, "mp_zz"); // unknown to the catalog: shown as it is
    EXPECT_EQ(view.rows, (Rows{{"Array", "Team Deathmatch"}, {"Berlin Wall", "Team Deathmatch"}, {"Cracked", "Free-for-all"}}));
    EXPECT_EQ(view.next, "Cracked (Free-for-all)");

    // Nothing remains: the rotation starts again from its first entry.
    server.commands.clear();
    server.replies = {value("g_gametype", "sd"), value("sv_mapRotation", "mp_a mp_b"), value("sv_mapRotationCurrent", "")};
    maps.updateMapList(MapsController::kRotation);
    EXPECT_EQ(server.commands, (Strings{"g_gametype", "sv_mapRotation", "sv_mapRotationCurrent"}));
    EXPECT_EQ(view.next, "Array (Search and Destroy)");
}

// After a connect the tab shows what the handshake cached, colour codes
// removed; only a value the cache lacks is read.
TEST_F(MapsControllerTest, TheReadingAfterAConnectTakesTheCachedValues)
{
    server.dvars = {{"g_gametype", "^2sd"}, {"mapname", "mp_zz"}, {"sv_mapRotation", "gametype tdm map mp_a map mp_b"}};
    server.replies = {value("sv_mapRotationCurrent", "map mp_b")};
    maps.updateMapListFromCache(MapsController::kEverything);
    EXPECT_EQ(server.commands, Strings{"sv_mapRotationCurrent"});
    EXPECT_EQ(view.gametype, "Search and Destroy");
    EXPECT_EQ(view.map, "mp_zz");
    EXPECT_EQ(view.next, "Berlin Wall (Search and Destroy)");
    EXPECT_FALSE(view.old);
}

// A refresh the server leaves unanswered used to empty the labels and ask
// the three other dvars, each waiting its whole timeout: now all four go in
// one request and the labels keep their values, marked as old.
TEST_F(MapsControllerTest, AnUnansweredRefreshKeepsTheLabelsMarkedOldAndAsksNoMore)
{
    server.replies = {value("g_gametype", "tdm"), value("mapname", "mp_a"), value("sv_mapRotation", "mp_a"),
                      value("sv_mapRotationCurrent", "map mp_a")};
    maps.updateMapList(MapsController::kEverything);
    EXPECT_FALSE(view.old);
    server.commands.clear();
    server.replies = {kTimeout};
    maps.updateMapList(MapsController::kEverything);
    EXPECT_EQ(server.requests.back(), "g_gametype;mapname;sv_mapRotation;sv_mapRotationCurrent");
    EXPECT_EQ(view.gametype, "Team Deathmatch");
    EXPECT_EQ(view.map, "Array");
    EXPECT_EQ(view.next, "Array (Team Deathmatch)");
    EXPECT_EQ(view.rows, (Rows{{"Array", "Team Deathmatch"}}));
    EXPECT_TRUE(view.old);
    EXPECT_TRUE(alerts.shown.empty());

    // Any failed exchange fails the whole reading alike.
    server.replies = {{RConResultInvalidPassword, "Invalid password."}};
    maps.updateMapList(MapsController::kShown);
    EXPECT_EQ(view.map, "Array");
    EXPECT_TRUE(view.old);

    server.replies = {value("g_gametype", "tdm"), value("mapname", "mp_a"), value("sv_mapRotation", "mp_a"),
                      value("sv_mapRotationCurrent", "")};
    maps.updateMapList(MapsController::kShown);
    EXPECT_FALSE(view.old);

    server.connected = false;
    server.commands.clear();
    maps.updateMapList(MapsController::kEverything);
    EXPECT_TRUE(server.commands.empty());
}

// The timer's refresh used to hold the window's input for all its
// exchanges. It runs in the background, its reads in one request, and a map
// command the admin gives meanwhile goes out at once.
TEST_F(MapsControllerTest, TheTimersRefreshRunsInTheBackgroundOneAtATime)
{
    prefs.setBool("autoupdateMaps", true);
    prefs.setInt("autoupdateMapsInterval", 5);
    maps.autoupdateMapsChanged();
    server.holdBackground = true;
    server.replyFor["g_gametype"] = value("g_gametype", "dm");
    scheduler.advance(5s);
    ASSERT_EQ(server.backgroundBatches.size(), 1u);
    EXPECT_EQ(server.backgroundBatches.front().first,
              (Strings{"g_gametype", "mapname", "sv_mapRotation", "sv_mapRotationCurrent"}));
    scheduler.advance(5s); // the read under way stands for this tick
    EXPECT_EQ(server.backgroundBatches.size(), 1u);

    maps.startNextMapButtonPressed();
    EXPECT_EQ(server.commands.front(), "map_rotate");

    server.commands.clear();
    while (server.releaseBackground()) {
    }
    EXPECT_EQ(server.commands, (Strings{"g_gametype", "mapname", "sv_mapRotation", "sv_mapRotationCurrent"}));
    EXPECT_EQ(view.gametype, "Free-for-all");
}

// While the server is silent the timer tries every 30 seconds, and goes back
// to its own interval once the server answers.
TEST_F(MapsControllerTest, TheTimerTriesEveryThirtySecondsWhileTheServerIsSilent)
{
    prefs.setBool("autoupdateMaps", true);
    prefs.setInt("autoupdateMapsInterval", 5);
    maps.autoupdateMapsChanged();
    server.replyFor["g_gametype"] = kTimeout;
    server.whileSending = [&](const std::string &) { server.answering = false; };
    scheduler.advance(5s);
    EXPECT_EQ(server.count("g_gametype"), 1u);
    scheduler.advance(29s);
    EXPECT_EQ(server.count("g_gametype"), 1u);
    scheduler.advance(1s);
    EXPECT_EQ(server.count("g_gametype"), 2u);

    server.replyFor.erase("g_gametype");
    server.whileSending = [&](const std::string &) { server.answering = true; };
    scheduler.advance(30s);
    EXPECT_EQ(server.count("g_gametype"), 3u);
    scheduler.advance(5s);
    EXPECT_EQ(server.count("g_gametype"), 4u);
}

// Two presses of a map command during its load used to run it twice: the
// second was handed on after the wait. While one runs, the view's map
// commands are off and another press starts nothing.
TEST_F(MapsControllerTest, AMapCommandTurnsTheMapCommandsOffWhileItRuns)
{
    struct Command {
        const char *name;
        std::function<void()> press;
        std::size_t requests; // before the refresh
    };
    const std::vector<Command> commands{
        {"restart", [&] { maps.restartMapButtonPressed(); }, 1},
        {"fast restart", [&] { maps.fastRestartMapButtonPressed(); }, 1},
        {"next map", [&] { maps.startNextMapButtonPressed(); }, 1},
        {"load", [&] { maps.loadMapButtonPressed("Team Deathmatch", "Array"); }, 2},
        {"set", [&] { maps.setBuiltRotationButtonPressed({{"Array", "Team Deathmatch"}}); }, 3},
    };
    for (const auto &[name, press, requests] : commands) {
        std::vector<bool> enabledWhileSending;
        server.commands.clear();
        server.whileSending = [&, press = press](const std::string &) {
            enabledWhileSending.push_back(view.commandsEnabled);
            if (enabledWhileSending.size() == 1)
                press();
        };
        press();
        server.whileSending = {};
        EXPECT_EQ(std::count(enabledWhileSending.begin(), enabledWhileSending.end(), true), 0) << name;
        EXPECT_TRUE(view.commandsEnabled) << name;
        EXPECT_FALSE(maps.isMapCommandRunning()) << name;
        // One command and the refresh after it, nothing twice.
        const Strings refresh{"g_gametype", "mapname", "sv_mapRotation", "sv_mapRotationCurrent"};
        ASSERT_GE(server.commands.size(), refresh.size()) << name;
        EXPECT_EQ(Strings(server.commands.end() - 4, server.commands.end()), refresh) << name;
        EXPECT_EQ(server.commands.size(), requests + refresh.size()) << name;
    }
}

TEST_F(MapsControllerTest, TheTimerReadsWhatTheTabShowsAtTheIntervalNeverBelowFiveSeconds)
{
    const Strings shown{"g_gametype", "mapname", "sv_mapRotation", "sv_mapRotationCurrent"};
    maps.autoupdateMapsChanged();
    EXPECT_FALSE(maps.isMapTimerRunning());
    prefs.setBool("autoupdateMaps", true);
    maps.autoupdateMapsChanged();
    scheduler.advance(60s);
    Strings twice = shown;
    twice.insert(twice.end(), shown.begin(), shown.end());
    EXPECT_EQ(server.commands, twice);

    prefs.setInt("autoupdateMapsInterval", 0);
    maps.autoupdateMapsChanged();
    server.commands.clear();
    scheduler.advance(4s);
    EXPECT_TRUE(server.commands.empty());
    scheduler.advance(1s);
    EXPECT_EQ(server.commands, shown);
    maps.stopMapTimer();
    EXPECT_FALSE(maps.isMapTimerRunning());
}

// The next map used to be read only at connect: after a rotate, a refresh or
// a timer tick the label still named the map that was now playing.
TEST_F(MapsControllerTest, TheNextMapFollowsRefreshTheTimerAndEveryMapCommand)
{
    server.replyFor["g_gametype"] = value("g_gametype", "tdm");
    server.replyFor["mapname"] = value("mapname", "mp_a");
    server.replyFor["sv_mapRotation"] = value("sv_mapRotation", "gametype tdm map mp_a map mp_b map mp_c");
    prefs.setBool("autoupdateMaps", true);
    maps.autoupdateMapsChanged();
    const std::vector<std::pair<const char *, std::function<void()>>> actions{
        {"refresh", [&] { maps.refreshCurrentMapButtonPressed(); }},
        {"timer", [&] { scheduler.advance(30s); }},
        {"restart", [&] { maps.restartMapButtonPressed(); }},
        {"fast restart", [&] { maps.fastRestartMapButtonPressed(); }},
        {"next map", [&] { maps.startNextMapButtonPressed(); }},
        {"load", [&] { maps.loadMapButtonPressed("Team Deathmatch", "Array"); }},
        {"set", [&] { maps.setBuiltRotationButtonPressed({{"Array", "Team Deathmatch"}}); }},
    };
    bool second = false;
    for (const auto &[name, action] : actions) {
        second = !second;
        server.replyFor["sv_mapRotationCurrent"] =
            value("sv_mapRotationCurrent", second ? "map mp_b map mp_c" : "gametype dm map mp_c");
        action();
        EXPECT_EQ(view.next, second ? "Berlin Wall (Team Deathmatch)" : "Cracked (Free-for-all)") << name;
        EXPECT_EQ(view.map, "Array") << name;
    }
    EXPECT_TRUE(alerts.shown.empty());
}

TEST_F(MapsControllerTest, MapCommandsAlertWithTheirOwnMessage)
{
    server.replyFor["fast_restart"] = {RConResultInvalidPassword, "Invalid password."};
    server.replyFor["map_rotate"] = kTimeout;
    maps.restartMapButtonPressed();
    maps.fastRestartMapButtonPressed();
    maps.startNextMapButtonPressed();
    // Only the command the server took is followed by a refresh.
    EXPECT_EQ(server.commands, (Strings{"map_restart", "g_gametype", "mapname", "sv_mapRotation",
                                        "sv_mapRotationCurrent", "fast_restart", "map_rotate"}));
    ASSERT_EQ(alerts.shown.size(), 2u);
    EXPECT_EQ(alerts.shown[0].title, "Remote Command Failure");
    EXPECT_EQ(alerts.shown[0].text, "'fast_restart' returned an error: Invalid password.");
    EXPECT_EQ(alerts.shown[1].text, "'map_rotate' returned an error: The server did not answer.");
}

TEST_F(MapsControllerTest, LoadSetsTheGametypeThenLoadsTheMap)
{
    server.replyFor["g_gametype"] = value("g_gametype", "dm");
    server.replyFor["mapname"] = value("mapname", "mp_c");
    maps.loadMapButtonPressed("Free-for-all", "Cracked");
    EXPECT_EQ(server.commands, (Strings{"setadmindvar g_gametype \"dm\"", "map mp_c", "g_gametype", "mapname",
                                        "sv_mapRotation", "sv_mapRotationCurrent"}));
    EXPECT_EQ(view.gametype, "Free-for-all");
    EXPECT_EQ(view.map, "Cracked");

    server.commands.clear();
    server.replies = {kTimeout};
    maps.loadMapButtonPressed("Team Deathmatch", "Array");
    EXPECT_EQ(server.commands, (Strings{"setadmindvar g_gametype \"tdm\""}));
    EXPECT_EQ(alerts.shown.back().text, "'g_gametype' returned an error: The server did not answer.");

    server.replies = {{RConResultSuccess, ""}, kTimeout};
    maps.loadMapButtonPressed("Team Deathmatch", "Array");
    EXPECT_EQ(alerts.shown.back().text, "'map' returned an error: The server did not answer.");
    EXPECT_EQ(view.map, "Cracked");
}

TEST_F(MapsControllerTest, SetWritesBothDvarsRotatesAndRefreshes)
{
    maps.setBuiltRotationButtonPressed({{"Array", "Team Deathmatch"}, {"Berlin Wall", "Team Deathmatch"}});
    const std::string text = "gametype tdm map mp_a gametype tdm map mp_b";
    EXPECT_EQ(server.commands, (Strings{"setadmindvar sv_mapRotation \"" + text + "\"",
                                        "setadmindvar sv_mapRotationCurrent \"" + text + "\"", "map_rotate",
                                        "g_gametype", "mapname", "sv_mapRotation", "sv_mapRotationCurrent"}));

    // The second set fails: no rotate, and the rows stay empty.
    server.replies = {value("g_gametype", "tdm"), value("mapname", "mp_a"), value("sv_mapRotation", "mp_a"),
                      value("sv_mapRotationCurrent", "")};
    maps.updateMapList(MapsController::kEverything);
    server.commands.clear();
    server.replies = {{RConResultSuccess, ""}, kTimeout};
    maps.setBuiltRotationButtonPressed({});
    EXPECT_EQ(server.commands, (Strings{"setadmindvar sv_mapRotation \"\"", "setadmindvar sv_mapRotationCurrent \"\""}));
    // Both sets went in one request, which went unanswered.
    EXPECT_EQ(server.requests.back(), "setadmindvar sv_mapRotation \"\";setadmindvar sv_mapRotationCurrent \"\"");
    EXPECT_EQ(alerts.shown.back().text, "'sv_mapRotation' returned an error: The server did not answer.");
    EXPECT_TRUE(view.rows.empty());
}

// A refusal arrives inside a successful exchange: it stops what follows as a
// failed exchange does.
TEST_F(MapsControllerTest, TheEnginesRefusalStopsSetAndMapCommands)
{
    server.setReplies = {{RConResultSuccess, "sv_mapRotation is write protected.\n"}};
    maps.setBuiltRotationButtonPressed({{"Array", "Team Deathmatch"}});
    // Both sets share a request; no rotate after the refusal.
    EXPECT_EQ(server.commands, (Strings{"setadmindvar sv_mapRotation \"gametype tdm map mp_a\"",
                                        "setadmindvar sv_mapRotationCurrent \"gametype tdm map mp_a\""}));
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_EQ(alerts.shown[0].title, "Remote Command Failure");
    EXPECT_EQ(alerts.shown[0].text, "'sv_mapRotation' returned an error: sv_mapRotation is write protected.\n");

    server.commands.clear();
    server.replyFor["map_rotate"] = {RConResultSuccess, "Unknown command \"map_rotate\"\n"};
    maps.startNextMapButtonPressed();
    EXPECT_EQ(server.commands, Strings{"map_rotate"}); // no refresh after it
    ASSERT_EQ(alerts.shown.size(), 2u);
    EXPECT_EQ(alerts.shown[1].text, "'map_rotate' returned an error: Unknown command \"map_rotate\"\n");
}

TEST_F(MapsControllerTest, SetRefusesEntriesTheCatalogsDoNotKnowAndSendsNothing)
{
    maps.setBuiltRotationButtonPressed({{"Array", "Team Deathmatch"}, {"Atlantis", "Team Deathmatch"},
                                        {"Cracked", "Hide and Seek"}});
    EXPECT_TRUE(server.commands.empty());
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_EQ(alerts.shown[0].title, "Unable to Set Map Rotation");
    EXPECT_NE(alerts.shown[0].text.find("Atlantis (Team Deathmatch)"), std::string::npos);
    EXPECT_NE(alerts.shown[0].text.find("Cracked (Hide and Seek)"), std::string::npos);
}

TEST_F(MapsControllerTest, CopyReplacesTheEditingListAfterTheStoreSettled)
{
    TempDir dir;
    FakeDialogs dialogs;
    AtomicFileWriter writer;
    CoDMapRotation store(dir.path() / "maps", writer, prefs, alerts, dialogs);
    // Nothing read yet: the list stays empty and unmarked.
    maps.copyCurrentMapRotationToBuilderButtonPressed(store);
    EXPECT_TRUE(store.editingList().empty());
    EXPECT_FALSE(store.unsavedChanges());

    server.replies = {value("g_gametype", "sd"), value("sv_mapRotation", "mp_a mp_b"), value("sv_mapRotationCurrent", "")};
    maps.updateMapList(MapsController::kRotation);
    store.addToRotationMap("Cracked", "Free-for-all");
    // Cancel leaves the list as it is; Yes without a name waits for the Save As sheet.
    maps.copyCurrentMapRotationToBuilderButtonPressed(store);
    dialogs.answer(QuestionAnswer::Cancel);
    EXPECT_EQ(store.editingList().size(), 1u);
    EXPECT_TRUE(store.unsavedChanges());
    maps.copyCurrentMapRotationToBuilderButtonPressed(store);
    dialogs.answer(QuestionAnswer::Yes);
    EXPECT_EQ(store.editingList().size(), 1u);
    ASSERT_TRUE(dialogs.typeName("Before"));
    EXPECT_EQ(store.rotationList().at("Before").rotationList, (std::vector<MapRotationInst>{{"Cracked", "Free-for-all"}}));
    EXPECT_EQ(store.editingList(), (std::vector<MapRotationInst>{{"Array", "Search and Destroy"},
                                                                  {"Berlin Wall", "Search and Destroy"}}));
    EXPECT_TRUE(store.unsavedChanges());

    // No, with nothing on the server to copy: the edits go and nothing is marked.
    maps.updateMapList(MapsController::kRotation); // the fake's replies are used up: the rotation reads empty
    ASSERT_TRUE(maps.serverRotation().empty());
    maps.copyCurrentMapRotationToBuilderButtonPressed(store);
    dialogs.answer(QuestionAnswer::No);
    EXPECT_TRUE(store.editingList().empty());
    EXPECT_FALSE(store.unsavedChanges());
}

// Set sends two sets and the rotate; the current copy's name is seven bytes
// longer, so at 1020 bytes for "sv_mapRotation" its request no longer fits.
TEST_F(MapsControllerTest, SetChecksEveryRequestBeforeTheFirstAndTheCountShowsTheLongest)
{
    server.dvars["rcon_password"] = std::string(110, 'p');
    std::vector<MapRotationInst> entries(40, {"Array", "Team Deathmatch"});
    EXPECT_EQ(dvarSetRequestBytes(server.dvars["rcon_password"], "sv_mapRotation", buildRotationText(entries, names).text),
              1020u);
    EXPECT_EQ(maps.setRequestSize(entries).longest, 1027u);
    maps.setBuiltRotationButtonPressed(entries);
    EXPECT_TRUE(server.commands.empty());
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_EQ(alerts.shown[0].title, "Unable to Set Map Rotation");
    EXPECT_NE(alerts.shown[0].text.find("'sv_mapRotationCurrent' takes 1027 bytes, 4 more than the 1023"),
              std::string::npos)
        << alerts.shown[0].text;

    // The longest rotation that fits alone still goes: the two sets, too
    // long together, one request each, then the rotate.
    entries.pop_back();
    maps.setBuiltRotationButtonPressed(entries);
    ASSERT_GE(server.commands.size(), 3u);
    EXPECT_EQ(server.sets.size(), 2u);
    EXPECT_EQ(server.commands[2], "map_rotate");
    ASSERT_GE(server.requests.size(), 3u);
    EXPECT_EQ(server.requests[0], server.commands[0]);
    EXPECT_EQ(server.requests[1], server.commands[1]);

    // Entries the catalogs cannot name are left out of the count, and said so.
    const auto size = maps.setRequestSize({{"Array", "Team Deathmatch"}, {"Nowhere", "Team Deathmatch"}});
    EXPECT_EQ(size.unknownEntries, 1u);
    EXPECT_EQ(size.longest, 111 + std::string("setadmindvar sv_mapRotationCurrent \"gametype tdm map mp_a\"").size());
}

} // namespace
} // namespace vx::test
