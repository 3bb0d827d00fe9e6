/*
 * Drives a CoDServer against an in-memory game server and checks what it sends, caches, shows and
 * reports. Tests set the fake's dvars and canned replies, connect, then compare the recorded
 * requests with the alerts, tabs, console and history. The handshake reads the dump first, asks
 * for what it lacks, then runs the participants, so the request list shows how far an attempt got.
 * The fixture tests run on one thread; those named CoDServerThreads add a real or held worker and
 * check which thread does what. State builds up across connects within a test, so many tests note
 * a count first and compare the difference.
 */
#include "fakes/ConnectionFakes.h"

#include "connection/CoDServer.h"
#include "platform/BackgroundWorker.h"
#include "fakes/FakeAlerts.h"
#include "fakes/MemoryPreferences.h"
#include "fakes/ManualScheduler.h"

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <map>
#include <optional>
#include <set>

namespace vx::test {
namespace {

// Stands as the reply text of a failed exchange. Tests expect it unchanged in the alert and in the
// console, and it carries no line feed of its own.
const std::string kTimedOut = "A connection attempt failed because the connected party did not properly respond";
// Compared whole with the second alert shown when required dvars are unknown, so a change of
// wording in the connection has to be made here too.
const std::string kCommunicationError =
    "Unable to fine all required dvars!\n\n- The server is not communicating properly.";

// The order of the members matters. The server is built from alerts, scheduler and game, and the
// controller, the tab follower and the password subscription are built from the server, so each
// has to be declared after what it uses. Destruction runs the other way round, which takes the
// server's followers down before the server itself.
class CoDServerTest : public ::testing::Test {
protected:
    // The exchange is taken before the dvars are filled in below. That works because the fake
    // looks its values up when a request arrives, which is also why tests can change game.dvars
    // between two connects.
    CoDServerTest() : server(alerts, scheduler, game.exchange())
    {
        // The first seven are the dvars the handshake requires. The last two give the server a
        // gametype it plays, "tdm", and one setting of that gametype. The playlist values are not
        // empty here; a test about empty values sets them itself.
        game.dvars = {{"rcon_password", "secret"},
                      {"sv_hostname", "Test Server"},
                      {"sv_ranked", "0"},
                      {"playlist_enabled", "0"},
                      {"playlist_excludeMap", "mp_array"},
                      {"playlist_excludeGametype", "koth"},
                      {"playlist_excludeGametypeMap", "tdm mp_cracked"},
                      {"g_gametype", "tdm"},
                      {"scr_tdm_scorelimit", "7500"}};
        // Registered before any test body runs, so participants a test adds come after the hooks.
        // The test with a failing participant counts on this order.
        server.participants().add(hooks);
    }

    // The port is passed as text because parsing it is part of connecting. The fake does not
    // compare the password with its own rcon_password: tests connect with "typed" and succeed,
    // which lets them follow the given password through the requests.
    void connect(const std::string &port = "28960", const std::string &password = "secret")
    {
        server.connectToHost("127.0.0.1", port, password);
    }

    // Acts as a line entered in the console. The input has to be set before the controller is
    // told, since the controller takes the line from there; on return the line has been sent and
    // the input is empty.
    void type(const std::string &text)
    {
        console.input = text;
        consoleController.consoleInputDidChange();
    }

    // Moves the history stepper and returns what the controller then puts into the input. Position
    // 0 is the newest line and higher numbers are older; a position without an entry gives an
    // empty text.
    std::string recall(int back)
    {
        console.stepper = back;
        consoleController.consoleHistoryStepperChanged();
        return console.input;
    }

    FakeAlerts alerts;
    ManualScheduler scheduler;
    FakeGameServer game;
    FakeConsole console;
    FakeTabs tabs;
    FakeConnectHooks hooks;
    FakePasswordField passwordField;
    CoDServer server;
    ConsoleController consoleController{server, console, console, console, &tabs};
    // Keeps the tabs in step with the server's kind. Tests read the outcome from tabs.shown and
    // the number of changes from tabs.setTabsCalls.
    TabSetFollower tabSet{server, tabs};
    // The field follows the password the connection announces.
    SubscriptionId passwordFollower =
        server.passwordChanges().subscribe([this](const std::string &text) { passwordField.setText(text); });
};

// --- handshake ---------------------------------------------------------------

TEST_F(CoDServerTest, UnrankedServerNeedsOnlyTheDumpAndTheDvarsItLacks)
{
    // Three situations in one list: g_gametype is in the dump, scr_dm_scorelimit is held by the
    // server but left out of the dump, and sv_nosuchdvar does not exist. The last two have to be
    // asked for, and just the last may be reported.
    hooks.catalogDvars = {"g_gametype", "scr_dm_scorelimit", "sv_nosuchdvar"};
    game.dvars["scr_dm_scorelimit"] = "150";
    game.leftOutOfDump = {"scr_dm_scorelimit"};

    // The password differs from the dump's rcon_password, "secret", so the loop below would notice
    // if the handshake switched to the password it had read.
    connect("28960", "typed");

    // What the dump lacks is read in one request.
    const std::vector<std::string> sent{"dvardump", "scr_dm_scorelimit;sv_nosuchdvar"};
    EXPECT_EQ(game.commands(), sent);
    for (const auto &request : game.requests()) {
        EXPECT_EQ(request.host, "127.0.0.1");
        EXPECT_EQ(request.port, 28960);
        EXPECT_EQ(request.password, "typed"); // the given one, for the whole handshake
    }
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_EQ(alerts.shown[0].title, "Unknown dvar");
    EXPECT_EQ(alerts.shown[0].text, "The dvar 'sv_nosuchdvar' was not recognized by the server");
    EXPECT_TRUE(server.isConnected());
    EXPECT_FALSE(server.isRanked());
    EXPECT_FALSE(server.playlistsActive());
    EXPECT_EQ(server.host(), "127.0.0.1");
    EXPECT_EQ(server.port(), 28960);
    EXPECT_EQ(server.dvarList().at("scr_dm_scorelimit"), "150");
    EXPECT_EQ(server.dvarList().at("sv_hostname"), "Test Server");
    // Comparing the whole list also proves that the catalogs were loaded once, not merely with the
    // right flag.
    EXPECT_EQ(hooks.loadedRanked, std::vector<bool>{false});
    EXPECT_EQ(hooks.playlistUpdates, 1);
}

// What the two dvars hold and the flags that must follow. In the cases "2" and "4" make a server
// ranked while "0", "1", "3" and an empty text do not, and playlists are on for exactly "1": "2"
// and an empty text count as off.
struct ServerKind {
    const char *name;
    const char *svRanked;
    const char *playlistEnabled;
    bool ranked;
    bool playlists;
};

class ServerKindTest : public CoDServerTest, public ::testing::WithParamInterface<ServerKind> {};

TEST_P(ServerKindTest, FlagsAndTabSet)
{
    const ServerKind &kind = GetParam();
    game.dvars["sv_ranked"] = kind.svRanked;
    game.dvars["playlist_enabled"] = kind.playlistEnabled;

    connect();

    EXPECT_TRUE(alerts.shown.empty());
    EXPECT_EQ(server.isRanked(), kind.ranked);
    EXPECT_EQ(server.playlistsActive(), kind.playlists);
    EXPECT_EQ(hooks.loadedRanked, std::vector<bool>{kind.ranked});
    // A ranked server has one fixed set of tabs, whatever its playlists do. RankedTwo with
    // playlists and RankedFourWithoutPlaylists both expect the same list, so the Maps and
    // Playlists checks below apply to unranked servers.
    if (kind.ranked) {
        EXPECT_EQ(tabs.shown, CoDServer::rankedTabItems());
        return;
    }
    // Unranked servers show seven tabs in both variants, because Maps and Playlists take each
    // other's place; with playlist_enabled "1" there is a Playlists tab and no Maps tab.
    EXPECT_EQ(tabs.shown.size(), 7u);
    EXPECT_EQ(tabs.has(MainTab::Maps), !kind.playlists);
    EXPECT_EQ(tabs.has(MainTab::Playlists), kind.playlists);
    EXPECT_EQ(tabs.shown.back(), MainTab::Console);
}

// An empty value is left out of the dump's cache and read by a query.
INSTANTIATE_TEST_SUITE_P(Handshake, ServerKindTest,
                         ::testing::Values(ServerKind{"Unranked", "0", "0", false, false},
                                           ServerKind{"UnrankedPlaylists", "1", "1", false, true},
                                           ServerKind{"Three", "3", "1", false, true},
                                           ServerKind{"EmptyRankedIsUnranked", "", "1", false, true},
                                           ServerKind{"PlaylistTwoIsOff", "0", "2", false, false},
                                           ServerKind{"EmptyPlaylistIsOff", "0", "", false, false},
                                           ServerKind{"RankedTwo", "2", "1", true, true},
                                           ServerKind{"RankedFourWithoutPlaylists", "4", "0", true, false}),
                         [](const auto &info) { return std::string(info.param.name); });

// An empty value in the dump is a value: it is not asked for again.
TEST_F(CoDServerTest, RequiredDvarWithAnEmptyValueIsNotQueried)
{
    game.dvars["playlist_excludeMap"] = "";
    connect();
    EXPECT_EQ(game.commands(), (std::vector<std::string>{"dvardump"}));
    EXPECT_EQ(server.dvarList().at("playlist_excludeMap"), "");
    EXPECT_TRUE(alerts.shown.empty());
}

TEST_F(CoDServerTest, UnknownRequiredDvarsStopTheHandshakeButStayConnected)
{
    // The first connect makes the server ranked on purpose. Without it the cleared flags checked
    // at the end would prove nothing, since they start out false.
    game.dvars["sv_ranked"] = "2";
    connect();
    ASSERT_TRUE(server.isRanked());
    // Counted after the good connect. The second attempt has to stop before it touches the tabs,
    // so the number must stay the same.
    const int tabChanges = tabs.setTabsCalls;
    game.dvars.erase("sv_ranked");
    game.dvars.erase("playlist_enabled");
    const auto before = game.commands().size();

    connect();

    // The dump came whole, so what it lacks is unknown without asking.
    EXPECT_EQ(game.commands().size(), before + 1);
    EXPECT_EQ(alerts.titles(), (std::vector<std::string>{"Unknown dvar", "Server Communication Error"}));
    EXPECT_EQ(alerts.shown[0].text, "2 dvars were not recognized by the server: 'sv_ranked' and 'playlist_enabled'");
    // The details list one name to a line, the last one ending in a line feed as well, while the
    // text above joins the same names into a sentence.
    EXPECT_EQ(alerts.shown[0].details, "sv_ranked\nplaylist_enabled\n");
    EXPECT_EQ(alerts.shown[1].text, kCommunicationError);
    EXPECT_EQ(alerts.shown[1].button, "OK");
    EXPECT_TRUE(server.isConnected());
    EXPECT_FALSE(server.isRanked()); // every attempt starts without the last server's flags
    EXPECT_FALSE(server.playlistsActive());
    EXPECT_TRUE(server.commandHistory().empty());
    EXPECT_EQ(tabs.setTabsCalls, tabChanges);
    EXPECT_EQ(hooks.loadedRanked.size(), 1u); // only the first connect loaded the catalogs
}

TEST_F(CoDServerTest, IncompleteDumpAsksForEachRequiredDvarItLacks)
{
    // A dump without its end may have lost lines, so a missing name is not yet an unknown one.
    // Both names are therefore asked for in one request, joined by a semicolon, and reported after
    // the server has denied them.
    game.dumpEnds = false;
    game.dvars.erase("sv_ranked");
    game.dvars.erase("playlist_enabled");

    connect();

    EXPECT_EQ(game.commands(), (std::vector<std::string>{"dvardump", "sv_ranked;playlist_enabled"}));
    EXPECT_EQ(alerts.titles(), (std::vector<std::string>{"Unknown dvar", "Server Communication Error"}));
    EXPECT_EQ(alerts.shown[0].details, "sv_ranked\nplaylist_enabled\n");
}

TEST_F(CoDServerTest, EveryAttemptStartsWithTheFlagsCleared)
{
    game.dvars["sv_ranked"] = "2";
    game.dvars["playlist_enabled"] = "1";
    connect();
    ASSERT_TRUE(server.isRanked());
    ASSERT_TRUE(server.playlistsActive());

    // A canned reply takes the place of what the fake would answer from its dvars. The attempt now
    // ends at the dump, before any new value of sv_ranked or playlist_enabled could set the flags,
    // so false can come just from clearing them.
    game.canned["dvardump"] = {RConResultTimedOut, kTimedOut};
    connect();
    EXPECT_FALSE(server.isRanked());
    EXPECT_FALSE(server.playlistsActive());
}

// A server that answers the dump and then falls silent: the failed read
// ends the attempt with one alert.
TEST_F(CoDServerTest, FailedQueryEndsTheAttemptAsAFailedConnect)
{
    // Both are required dvars, so the handshake cannot go on without them. They travel in one
    // request, and although both reads time out the user sees a single alert.
    game.leftOutOfDump = {"sv_hostname", "sv_ranked"};
    game.canned["sv_hostname"] = {RConResultTimedOut, kTimedOut};
    game.canned["sv_ranked"] = {RConResultTimedOut, kTimedOut};

    connect();

    EXPECT_EQ(game.commands(), (std::vector<std::string>{"dvardump", "sv_hostname;sv_ranked"}));
    EXPECT_EQ(alerts.titles(), std::vector<std::string>{"Command Send Error"});
    EXPECT_EQ(alerts.shown[0].text, kTimedOut);
    EXPECT_FALSE(server.isConnected());
    EXPECT_TRUE(hooks.loadedRanked.empty());
}

TEST_F(CoDServerTest, FailedCatalogQueryEndsTheAttemptAsAFailedConnect)
{
    // The unfinished dump forces a read of the two catalog names. The required dvars are all in
    // it, so this failure comes later in the handshake than the one in the test above, and still
    // ends the connection.
    game.dumpEnds = false;
    hooks.catalogDvars = {"sv_first", "sv_second"};
    game.canned["sv_first"] = {RConResultTimedOut, kTimedOut};
    game.canned["sv_second"] = {RConResultTimedOut, kTimedOut};

    connect();

    EXPECT_EQ(game.commands(), (std::vector<std::string>{"dvardump", "sv_first;sv_second"}));
    EXPECT_EQ(alerts.titles(), std::vector<std::string>{"Command Send Error"});
    EXPECT_FALSE(server.isConnected());
    // A failed catalog read ends the attempt before the hooks get to their playlist update.
    EXPECT_EQ(hooks.playlistUpdates, 0);
}

// The host is looked up at every attempt: the attempt's exchanges go to
// the address it gave then, so a name that moved is followed on the next
// connect, and one that resolves to nothing is named and nothing is sent.
TEST_F(CoDServerTest, EveryAttemptResolvesTheHostFirst)
{
    // The resolver below looks into this map at the time of the call, so changing an entry between
    // two connects plays a host that has moved.
    std::map<std::string, std::string> names{{"eu.example", "192.0.2.7"}};
    std::vector<std::string> asked;
    // The fourth argument is the background worker, not needed here, and the fifth resolves host
    // names. A result carries either an address or the text of the failure; that text reaches the
    // alert unchanged.
    CoDServer named(alerts, scheduler, game.exchange(), nullptr, [&](const std::string &host) {
        asked.push_back(host);
        const auto found = names.find(host);
        return found == names.end() ? ResolvedHost{{}, "The host name \"" + host + "\" could not be resolved (gone)."}
                                    : ResolvedHost{found->second, {}};
    });
    // Collects the hosts of all requests so far. A set with one entry proves that no request of
    // the handshake went to the name in place of the address.
    const auto sentTo = [&] {
        std::set<std::string> hosts;
        for (const auto &request : game.requests())
            hosts.insert(request.host);
        return hosts;
    };

    named.connectToHost("eu.example", "28960", "secret");
    EXPECT_TRUE(named.isConnected());
    EXPECT_EQ(named.host(), "eu.example");
    EXPECT_EQ(named.address(), "192.0.2.7");
    EXPECT_EQ(sentTo(), std::set<std::string>{"192.0.2.7"});

    names["eu.example"] = "192.0.2.8";
    named.connectToHost("eu.example", "28960", "secret");
    EXPECT_EQ(named.address(), "192.0.2.8");
    // A command uses the address found at connect. The resolver was asked twice for the two
    // connects and not a third time for this command.
    named.sendCommand("status");
    EXPECT_EQ(game.requests().back().host, "192.0.2.8");
    EXPECT_EQ(asked, (std::vector<std::string>{"eu.example", "eu.example"}));
    EXPECT_TRUE(alerts.shown.empty());

    // Resolving comes before the dump, so a name that gives nothing must leave the number of
    // requests as it is.
    const std::size_t before = game.requests().size();
    named.connectToHost("gone.example", "28960", "secret");
    EXPECT_FALSE(named.isConnected());
    EXPECT_EQ(game.requests().size(), before);
    ASSERT_EQ(alerts.titles(), std::vector<std::string>{"Command Send Error"});
    EXPECT_EQ(alerts.shown[0].text, "The host name \"gone.example\" could not be resolved (gone).");
}

// The catalogs name the settings of every gametype; a real server holds
// only those of the gametype it plays ("tdm" here).
struct CatalogCheckCase {
    // One server and one set of catalogs, met with a whole or an unfinished dump. The alert must
    // be the same in both cases; what differs is the requests needed to arrive at it.
    const char *name;
    bool dumpEnds;
    std::vector<std::string> queries; // after "dvardump"
};

class CatalogCheckTest : public CoDServerTest, public ::testing::WithParamInterface<CatalogCheckCase> {};

TEST_P(CatalogCheckTest, ReportsServerAndPlayedGametypeSettingsInOneAlert)
{
    const CatalogCheckCase &c = GetParam();
    game.dumpEnds = c.dumpEnds;
    hooks.catalogDvars = {"sv_hostname", "sv_gone1", "sv_gone2", "sv_gone3"};
    // The server plays "tdm", so the missing dm and sd settings are no fault of it and stay out of
    // the alert. The overlaps are deliberate: scr_shared belongs to dm and tdm, and sv_gone1 to sd
    // and the server's own list, yet each may be named once.
    hooks.gametypeDvars = {{"dm", {"scr_dm_scorelimit", "scr_shared"}},
                           {"tdm", {"scr_tdm_scorelimit", "scr_tdm_gone", "scr_shared"}},
                           {"sd", {"scr_sd_bombtimer", "sv_gone1"}}};

    connect();

    std::vector<std::string> sent{"dvardump"};
    sent.insert(sent.end(), c.queries.begin(), c.queries.end());
    EXPECT_EQ(game.commands(), sent);
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_EQ(alerts.shown[0].title, "Unknown dvar");
    // Five is the largest number of names the text spells out, so here nothing is cut. The order
    // is the server's own list first, then the settings of the played gametype.
    EXPECT_EQ(alerts.shown[0].text,
              "5 dvars were not recognized by the server: 'sv_gone1', 'sv_gone2', 'sv_gone3', 'scr_tdm_gone' and "
              "'scr_shared'");
    EXPECT_EQ(alerts.shown[0].details, "sv_gone1\nsv_gone2\nsv_gone3\nscr_tdm_gone\nscr_shared\n");
    EXPECT_TRUE(server.isConnected());
    EXPECT_EQ(hooks.playlistUpdates, 1);
}

// With the whole dump, absence is proof and nothing is asked. With the unfinished one a single
// request carries seven names: the three of the server, the two of tdm, then scr_dm_scorelimit and
// scr_sd_bombtimer. The last two are asked for but not reported, as their gametypes are not being
// played.
INSTANTIATE_TEST_SUITE_P(
    Handshake, CatalogCheckTest,
    ::testing::Values(CatalogCheckCase{"CompleteDumpAsksNothing", true, {}},
                      CatalogCheckCase{"IncompleteDumpAsksForEachOnce",
                                       false,
                                       {"sv_gone1;sv_gone2;sv_gone3;scr_tdm_gone;scr_shared;"
                                        "scr_dm_scorelimit;scr_sd_bombtimer"}}),
    [](const auto &info) { return std::string(info.param.name); });

// The alert came back on every connect and named every dvar in its text,
// growing past the screen: it names five, lists the rest in its details, and
// "Don't warn again" silences it for that server alone.
TEST_F(CoDServerTest, UnknownDvarAlertNamesFiveAndCanBeSilencedPerServer)
{
    MemoryPreferences preferences;
    // Gives the server a place to keep the list of silenced servers, which the test then reads
    // back through the same preferences object.
    server.usePreferences(preferences);
    for (int i = 1; i <= 85; ++i)
        hooks.catalogDvars.push_back("sv_gone" + std::to_string(i));

    // Lets the fake tick the check box of the alerts it shows, as a user who wants no further
    // warning would.
    alerts.tickCheckBoxes = true;
    connect();
    ASSERT_EQ(alerts.shown.size(), 1u);
    // 85 unknown names, of which 5 are spelled out, leave "80 more". The details still run to the
    // last one.
    EXPECT_EQ(alerts.shown[0].text, "85 dvars were not recognized by the server: 'sv_gone1', 'sv_gone2', "
                                    "'sv_gone3', 'sv_gone4', 'sv_gone5' and 80 more");
    EXPECT_EQ(alerts.shown[0].checkBox, "Don't warn again for this server");
    EXPECT_NE(alerts.shown[0].details.find("sv_gone85\n"), std::string::npos);
    // A server is remembered as host and port together, so the same host on port 28961 counts as
    // another server and warns again. Further servers go on lines of their own.
    EXPECT_EQ(preferences.stringValue(CoDServer::kUnknownDvarsSilencedKey), "127.0.0.1:28960");

    alerts.shown.clear();
    connect();
    EXPECT_TRUE(alerts.shown.empty());
    EXPECT_TRUE(server.isConnected());

    // Another server still warns, and is added to the list when ticked.
    connect("28961");
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_EQ(preferences.stringValue(CoDServer::kUnknownDvarsSilencedKey), "127.0.0.1:28960\n127.0.0.1:28961");
}

TEST_F(CoDServerTest, DumpIsCompleteOnlyWithItsEndAndAMatchingCount)
{
    // A probe: this name is in none of the dumps, so a request for it shows that the dump was not
    // taken as whole, and no request shows that it was.
    hooks.catalogDvars = {"sv_gone"};
    // Builds a dump with seven dvars, one of them empty and one with a latched second value. The
    // total is passed as text so that a case can state a wrong or unreadable number.
    const auto dumpOf = [](const std::string &total, bool end) {
        std::string dump = "=== DVAR DUMP ===\n      rcon_password \"secret\"\n      sv_hostname \"Test\"\n"
                           "      sv_ranked \"0\"\n      playlist_enabled \"0\"\n      playlist_excludeMap \"\"\n"
                           "      playlist_excludeGametype \"x\" -- latched \"y\"\n"
                           "      playlist_excludeGametypeMap \"x\"\n\n";
        dump += total + " total dvars\n7 dvar indexes\n";
        if (end)
            dump += "=============================== END DVAR DUMP =====\n";
        return RConReply{RConResultSuccess, dump};
    };
    game.dvars["playlist_excludeMap"] = "";
    // The dump lists seven dvars, so "7" with the end line is whole. "8" disagrees with the seven
    // lines, the third case lacks the end line, and "x7" is no number; each of these makes the
    // connection ask for sv_gone.
    const std::pair<RConReply, bool> cases[] = {
        {dumpOf("7", true), false}, {dumpOf("8", true), true}, {dumpOf("7", false), true}, {dumpOf("x7", true), true}};
    for (const auto &[dump, asks] : cases) {
        game.canned["dvardump"] = dump;
        // Requests add up over the cases, so the comparison below starts at this position and sees
        // just the ones of the current connect.
        const auto before = game.commands().size();
        connect();
        // The empty value was listed: it is a value, never read again.
        std::vector<std::string> expected{"dvardump"};
        if (asks)
            expected.push_back("sv_gone");
        const auto commands = game.commands();
        EXPECT_EQ(std::vector<std::string>(commands.begin() + static_cast<std::ptrdiff_t>(before), commands.end()),
                  expected)
            << dump.text;
    }
}

TEST_F(CoDServerTest, FailedDumpLeavesTheConnectionNotConnected)
{
    // A good connect first, so that there is a connection and a filled cache for the failed
    // attempt to drop.
    connect();
    ASSERT_TRUE(server.isConnected());
    game.canned["dvardump"] = {RConResultTimedOut, kTimedOut};
    const auto before = game.commands().size();

    connect();

    EXPECT_FALSE(server.isConnected());
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_EQ(alerts.shown[0].title, "Command Send Error");
    EXPECT_EQ(alerts.shown[0].text, kTimedOut);
    EXPECT_EQ(game.commands().size(), before + 1);
    EXPECT_TRUE(server.dvarList().empty());
}

TEST_F(CoDServerTest, EveryAttemptStartsWithAnEmptyCacheHistoryAndConsole)
{
    connect();
    server.sendCommand("status");
    // Removed between the two connects: if the old cache were carried over, the name would still
    // be found after the second one.
    game.dvars.erase("g_gametype");
    connect();
    EXPECT_EQ(server.dvarList().count("g_gametype"), 0u);
    EXPECT_TRUE(server.commandHistory().empty());
    EXPECT_EQ(server.commandHistoryCursor(), 0u);
    EXPECT_EQ(console.output.find("status"), std::string::npos);
    // One clearing for each of the two attempts, the first included.
    EXPECT_EQ(console.clears, 2);
}

// Each kind is connected to twice and adds one change of tabs: 1 for unranked with maps, 2 after
// playlists are switched on, 3 once ranked. The second connect of a pair finds the right tabs in
// place.
TEST_F(CoDServerTest, ConnectingTwiceToTheSameKindLeavesTheTabsAlone)
{
    connect();
    connect();
    EXPECT_EQ(tabs.setTabsCalls, 1);
    game.dvars["playlist_enabled"] = "1";
    connect();
    connect();
    EXPECT_EQ(tabs.setTabsCalls, 2);
    game.dvars["sv_ranked"] = "2";
    connect();
    connect();
    EXPECT_EQ(tabs.setTabsCalls, 3);
    EXPECT_EQ(tabs.shown.size(), 6u);
}

// A text as typed into the port field and the number it must give; no number means that the text
// has to be refused.
struct PortCase {
    const char *text;
    std::optional<std::int64_t> port;
};

class PortTextTest : public CoDServerTest, public ::testing::WithParamInterface<PortCase> {};

TEST_P(PortTextTest, ParsedOrRefused)
{
    const PortCase &c = GetParam();
    connect(c.text);
    if (c.port) {
        ASSERT_FALSE(game.requests().empty());
        EXPECT_EQ(game.requests()[0].port, *c.port);
        EXPECT_TRUE(server.isConnected());
        return;
    }
    // A refused port stops the attempt before anything is sent, and the alert quotes the text as
    // it was typed, blanks included.
    EXPECT_TRUE(game.requests().empty());
    EXPECT_FALSE(server.isConnected());
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_EQ(alerts.shown[0].title, "Invalid Port");
    EXPECT_EQ(alerts.shown[0].text, std::string("The value entered '") + c.text + "' is invalid");
}

// Blanks around the number and a leading plus are accepted, and both ends of the range, 1 and
// 65535, are tried with their neighbours 0 and 65536. The twenty-digit number has to be refused
// rather than wrap round to some port that looks valid.
INSTANTIATE_TEST_SUITE_P(Handshake, PortTextTest,
                         ::testing::Values(PortCase{"28960", 28960}, PortCase{" 28960 ", 28960},
                                           PortCase{"+28960", 28960}, PortCase{"1", 1}, PortCase{"65535", 65535},
                                           PortCase{"30a", std::nullopt}, PortCase{"", std::nullopt},
                                           PortCase{"  ", std::nullopt}, PortCase{"28.960", std::nullopt},
                                           PortCase{"28,960", std::nullopt}, PortCase{"0", std::nullopt},
                                           PortCase{"-28960", std::nullopt}, PortCase{"65536", std::nullopt},
                                           PortCase{"99999999999999999999", std::nullopt},
                                           PortCase{"+", std::nullopt}));

// --- dvar cache and commands ------------------------------------------------------

struct DumpLine {
    const char *line;
    const char *name; // nullptr: nothing stored
    const char *value;
};

TEST_F(CoDServerTest, DumpLines)
{
    // The name is the word right before the first quote and the value runs to the next quote. From
    // "some words sv_hostname  "x y"" that gives sv_hostname and x y; a latched value after the
    // second quote is ignored. Without a name or a closing quote nothing is stored.
    const DumpLine cases[] = {
        {"      sv_hostname \"My Server\"", "sv_hostname", "My Server"},
        {"some words sv_hostname  \"x y\"", "sv_hostname", "x y"},
        {"      g_gametype \"tdm\" -- latched \"dm\"", "g_gametype", "tdm"},
        {"tight\"value\"", "tight", "value"},
        {"      sv_hostname \"\"", "sv_hostname", ""},
        {"      sv_hostname \"unterminated", nullptr, nullptr},
        {"\"starts with a quote\"", nullptr, nullptr},
        {"   \"only blanks before\"", nullptr, nullptr},
        {"=============================== DVAR DUMP ========================================", nullptr, nullptr},
        {"1234 total dvars", nullptr, nullptr},
    };
    for (const auto &c : cases) {
        // A new server for each line, so that an entry from one case cannot pass for the result of
        // the next. Lines can be added without a connection.
        CoDServer fresh(alerts, scheduler, game.exchange());
        fresh.addDvarLine(c.line);
        std::map<std::string, std::string> expected;
        if (c.name)
            expected[c.name] = c.value;
        // Compares the whole cache, which also catches an entry stored under a wrong name.
        EXPECT_EQ(fresh.dvarList(), expected) << c.line;
    }
}

// A reply to a query of sv_probe and everything it may change: the result, the cached value, the
// remembered default and the alerts. An absent value means that nothing is stored, which differs
// from an empty one.
struct QueryCase {
    const char *name;
    RConReply reply;
    bool result;
    std::optional<std::string> stored;
    std::vector<std::string> alerts;
    std::optional<std::string> defaultValue = std::nullopt; // without the game's closing colour code
};

class QueryReplyTest : public CoDServerTest, public ::testing::WithParamInterface<QueryCase> {};

TEST_P(QueryReplyTest, StoresTheCurrentValue)
{
    const QueryCase &c = GetParam();
    connect();
    // Puts one entry into the history, so that the check at the end can tell a history that was
    // kept from one that was cleared.
    server.sendCommand("status");
    game.canned["sv_probe"] = c.reply;

    // The query takes its password from the caller. "given" differs from the connection's
    // "secret", so the request shows which of the two was used.
    EXPECT_EQ(server.verifyDvar("sv_probe", "given"), c.result);

    EXPECT_EQ(game.requests().back().command, "sv_probe");
    EXPECT_EQ(game.requests().back().password, "given");
    const auto dvars = server.dvarList();
    EXPECT_EQ(dvars.count("sv_probe") ? std::optional<std::string>(dvars.at("sv_probe")) : std::nullopt, c.stored);
    EXPECT_EQ(server.dvarDefault("sv_probe"), c.defaultValue);
    EXPECT_EQ(alerts.titles(), c.alerts);
    // A failed exchange counts as a failed connect and clears the history.
    EXPECT_EQ(server.commandHistory().empty(), c.reply.code != RConResultSuccess);
}

// A value is taken when the reply has exactly three quoted texts: name, current value and default.
// Two of them, or four with a latched value, store nothing and raise no alert. "Unknown command"
// counts at the start of the reply alone; further in, the three texts "a", "b" and "c" still give
// "b" and default "c". One closing "^7" is cut, so "^1Ref ^7Server^7^7" keeps its first two codes
// and one "^7".
INSTANTIATE_TEST_SUITE_P(
    Dvars, QueryReplyTest,
    ::testing::Values(
        QueryCase{"Value", {RConResultSuccess, FakeGameServer::queryReply("sv_probe", "Fresh")}, true, "Fresh", {},
                  "Fresh"},
        QueryCase{"EmptyValue", {RConResultSuccess, "\"sv_probe\" is: \"\" default: \"x\"\n"}, true, "", {}, "x"},
        // The game closes both texts with a "^7" of its own; every colour
        // code before it is the server's value.
        QueryCase{"ColourCodes",
                  {RConResultSuccess, "\"sv_probe\" is: \"^1Ref ^7Server^7^7\" default: \"^1200^7\"\n  Domain is any text\n"},
                  true,
                  "^1Ref ^7Server^7",
                  {},
                  "^1200"},
        QueryCase{"EmptyDefault", {RConResultSuccess, "\"sv_probe\" is: \"5^7\" default: \"^7\"\n"}, true, "5", {}, ""},
        QueryCase{"UnknownCommand", {RConResultSuccess, "Unknown command \"sv_probe\"\n"}, false, std::nullopt,
                  {"Unknown dvar"}},
        QueryCase{"UnknownCommandNotAtTheStart",
                  {RConResultSuccess, "x Unknown command \"a\" \"b\" \"c\""},
                  true,
                  "b",
                  {},
                  "c"},
        QueryCase{"TwoQuoted", {RConResultSuccess, "\"sv_probe\" is: \"v\"\n"}, false, std::nullopt, {}},
        QueryCase{"LatchedMakesFour",
                  {RConResultSuccess, "\"sv_probe\" is: \"v\" default: \"d\"\nlatched: \"l\"\n  Domain is any text\n"},
                  false,
                  std::nullopt,
                  {}},
        QueryCase{"ExchangeFailed", {RConResultTimedOut, kTimedOut}, false, std::nullopt, {"Command Send Error"}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(CoDServerTest, QueryOfACachedNameSendsNothing)
{
    connect();
    const auto before = game.commands().size();
    // False here does not mean that the server lacks the dvar: the name is already cached, so
    // nothing was read. A fresh value takes updateDvarFromServer, tested next.
    EXPECT_FALSE(server.verifyDvar("sv_hostname", "secret"));
    EXPECT_EQ(game.commands().size(), before);
}

TEST_F(CoDServerTest, UpdateFromServerRereadsWithTheConnectionsPassword)
{
    connect("28960", "typed");
    game.dvars["sv_hostname"] = "Renamed";
    server.updateDvarFromServer("sv_hostname");
    EXPECT_EQ(server.dvarList().at("sv_hostname"), "Renamed");
    EXPECT_EQ(game.requests().back().password, "typed");
}

TEST_F(CoDServerTest, OnlyAQueryReplyTellsTheDefaultAndANewAttemptForgetsIt)
{
    connect();
    // A dump line holds just the current value, so no default is known yet. That is no value at
    // all, not an empty text, which would be a real default.
    EXPECT_EQ(server.dvarDefault("sv_hostname"), std::nullopt); // from the dump
    game.canned["sv_hostname"] = {RConResultSuccess, "\"sv_hostname\" is: \"Mine^7\" default: \"CoD Host^7\"\n"};
    server.updateDvarFromServer("sv_hostname");
    EXPECT_EQ(server.dvarDefault("sv_hostname"), "CoD Host");
    // The second connect finds sv_hostname in the dump and does not query it, so the canned reply
    // above cannot bring the default back.
    connect();
    EXPECT_EQ(server.dvarDefault("sv_hostname"), std::nullopt);
}

// The exchange learns from the connection how a request may be resent: its
// own reads and a bare name of a dvar the server told of (empty ones too,
// which the cache leaves out) read; everything else changes something.
TEST_F(CoDServerTest, TellsTheExchangeWhichRequestsOnlyRead)
{
    // Three ways for a name to become known: an empty value in the dump, an ordinary one, and
    // scr_dm_scorelimit, which the handshake has to ask for separately. A bare mention of any of
    // them later counts as a read.
    game.dvars["g_motd"] = "";
    hooks.catalogDvars = {"scr_dm_scorelimit"};
    game.dvars["scr_dm_scorelimit"] = "150";
    game.leftOutOfDump = {"scr_dm_scorelimit"};
    connect();
    for (const auto &request : game.requests())
        EXPECT_EQ(request.resend, ResendClass::Read) << request.command;

    using enum ResendClass;
    // The class decides how a request may be repeated, so what is not known to be a read is
    // treated as a change. That covers sv_nosuchdvar, which the server never told of, and
    // "sv_hostname x", where an argument follows the name. Commands that switch maps have a class
    // of their own.
    const std::pair<const char *, ResendClass> typed[] = {
        {"teamstatus", Read}, {"sv_hostname", Read},     {"SV_HOSTNAME", Read}, {"g_motd", Read},
        {"scr_dm_scorelimit", Read}, {"sv_nosuchdvar", Change}, {"sv_hostname x", Change},
        {"say hi", Change},   {"map_rotate", MapCommand},
    };
    for (const auto &[command, resend] : typed) {
        server.sendCommand(command);
        EXPECT_EQ(game.requests().back().resend, resend) << command;
    }
    server.setDvar("sv_hostname", "x");
    EXPECT_EQ(game.requests().back().resend, Change);
}

TEST_F(CoDServerTest, SetDvarQuotesTheValueOnceAndCachesItAsGiven)
{
    connect();
    // Quotes around the given text are dropped and one pair is put on: ""twice"" goes out as
    // "twice", and a lone quote becomes an empty pair. The cache keeps the text just as the caller
    // gave it, with its quotes.
    const std::pair<const char *, const char *> values[] = {
        {"plain", "\"plain\""}, {"\"My Server\"", "\"My Server\""}, {"\"\"twice\"\"", "\"twice\""}, {"\"", "\"\""},
    };
    for (const auto &[given, sent] : values) {
        console.output.clear();
        const RConReply reply = server.setDvar("sv_hostname", given);
        EXPECT_TRUE(reply.ok());
        const std::string command = std::string("setadmindvar sv_hostname ") + sent;
        EXPECT_EQ(game.requests().back().command, command);
        EXPECT_EQ(game.requests().back().password, "secret");
        EXPECT_EQ(server.dvarList().at("sv_hostname"), given);
        EXPECT_EQ(server.commandHistory().back(), command);
        EXPECT_EQ(console.output, "] " + command + "\n\n"); // echo, then the empty reply and a line feed
    }
}

TEST_F(CoDServerTest, SetDvarChangesTheCacheOnlyForCachedNamesAndOnSuccess)
{
    connect();
    // A name that is not cached is still sent and may succeed, but a set does not add it to the
    // cache.
    EXPECT_TRUE(server.setDvar("sv_newdvar", "1").ok());
    EXPECT_EQ(server.dvarList().count("sv_newdvar"), 0u);

    // The engine's refusals arrive as successful replies; the caller still reads them.
    for (const char *refusal :
         {"sv_hostname is write protected.\n", "sv_hostname is read only.\n",
          "'x' is not a valid value for dvar 'sv_hostname'\n  Domain is any text\n",
          "setadmindvar failed: dvar 'sv_hostname' not found.\n"}) {
        // The key is the whole command as sent, quotes included. The refusals carry a success
        // code, so the cache can be protected just by looking at the reply's text.
        game.canned["setadmindvar sv_hostname \"x\""] = {RConResultSuccess, refusal};
        EXPECT_EQ(server.setDvar("sv_hostname", "x").text, refusal);
        EXPECT_EQ(server.dvarList().at("sv_hostname"), "Test Server") << refusal;
    }
    // This reply sounds like the refusals above but is an acceptance: the server took the value
    // for later, so the cache takes it at once.
    game.canned["setadmindvar sv_hostname \"x\""] = {RConResultSuccess, "sv_hostname will be changed upon restarting.\n"};
    server.setDvar("sv_hostname", "x");
    EXPECT_EQ(server.dvarList().at("sv_hostname"), "x");

    game.canned["setadmindvar g_gametype \"dm\""] = {RConResultTimedOut, kTimedOut};
    console.output.clear();
    const RConReply failed = server.setDvar("g_gametype", "dm");
    EXPECT_EQ(failed.code, RConResultTimedOut);
    EXPECT_EQ(failed.text, kTimedOut);
    // After a timeout nobody knows whether the server took the value, and the cache stays with the
    // last one it was sure of.
    EXPECT_EQ(server.dvarList().at("g_gametype"), "tdm");
    EXPECT_EQ(console.output, "] setadmindvar g_gametype \"dm\"\n" + kTimedOut + "\n");
}

TEST_F(CoDServerTest, SettingThePasswordChangesTheNextCommandsPasswordAndTheField)
{
    connect();
    server.sendCommand("status");
    EXPECT_TRUE(server.setDvar("rcon_password", "n3w pass").ok());
    // The field hears of it through the subscription in the fixture, not from setDvar's caller.
    EXPECT_EQ(passwordField.text, "n3w pass");
    EXPECT_EQ(server.dvarList().at("rcon_password"), "n3w pass");
    EXPECT_EQ(server.commandHistory(), std::vector<std::string>{"status"}); // never recalled in the clear
    EXPECT_EQ(console.output.find("n3w pass"), std::string::npos); // never shown in the clear
    EXPECT_NE(console.output.find("] setadmindvar rcon_password \"********\"\n"), std::string::npos);

    // The server has already switched, so a command sent with the old password would be turned
    // away. The new one must be in use from the very next request.
    server.sendCommand("status");
    EXPECT_EQ(game.requests().back().password, "n3w pass");
}

// The engine takes a dvar's name in any case; so does the connection.
TEST_F(CoDServerTest, DvarNamesAreTheSameInAnyCase)
{
    connect();
    // Everything special about the password, from the masking to the field, must also work for
    // this spelling; otherwise the new password would show up in the console and the next command
    // would use the old one.
    EXPECT_TRUE(server.setDvar("RCON_PASSWORD", "n3w pass").ok());
    EXPECT_EQ(passwordField.text, "n3w pass");
    EXPECT_EQ(server.dvarList().at("rcon_password"), "n3w pass"); // the entry keeps its spelling
    EXPECT_EQ(server.dvarList().count("RCON_PASSWORD"), 0u);
    EXPECT_EQ(console.output.find("n3w pass"), std::string::npos);
    EXPECT_TRUE(server.commandHistory().empty());
    server.sendCommand("status");
    EXPECT_EQ(game.requests().back().password, "n3w pass");

    EXPECT_TRUE(server.setDvar("SV_HostName", "Lobby").ok());
    EXPECT_EQ(server.dvarValue("sv_hostname"), "Lobby");
    EXPECT_EQ(server.dvarValue("SV_HOSTNAME"), "Lobby");
}

TEST_F(CoDServerTest, RefusedOrFailedPasswordSetKeepsThePassword)
{
    connect();
    // Two different ways for the change not to happen: a refusal inside a successful reply, and no
    // reply at all. After both, the old password must stay in use, in the cache and unannounced to
    // the field.
    game.canned["setadmindvar rcon_password \"locked\""] = {RConResultSuccess, "rcon_password is write protected.\n"};
    game.canned["setadmindvar rcon_password \"lost\""] = {RConResultTimedOut, kTimedOut};
    server.setDvar("rcon_password", "locked");
    server.setDvar("rcon_password", "lost");
    server.sendCommand("status");
    EXPECT_EQ(game.requests().back().password, "secret");
    EXPECT_EQ(server.dvarList().at("rcon_password"), "secret");
    EXPECT_EQ(passwordField.text, "");
}

// The dump shows the password freed of colour codes; the server wants it as typed.
TEST_F(CoDServerTest, CommandsUseThePasswordTheConnectionWasOpenedWith)
{
    game.dvars["rcon_password"] = "pass"; // "pa^1ss" as the dump delivers it
    // The cached "pass" and the typed "pa^1ss" differ, so the requests below show which one the
    // commands take. The last two requests are the status command and the set.
    connect("28960", "pa^1ss");
    server.sendCommand("status");
    server.setDvar("sv_hostname", "x");
    EXPECT_EQ(game.requests().back().password, "pa^1ss");
    EXPECT_EQ(game.requests()[game.requests().size() - 2].password, "pa^1ss");
    EXPECT_EQ(server.dvarList().at("rcon_password"), "pass");

    // The quotes belong to the command, not to the password, so they are removed before the text
    // is used for the next request.
    EXPECT_TRUE(server.setDvar("rcon_password", "\"n^2ew\"").ok());
    server.sendCommand("status");
    EXPECT_EQ(game.requests().back().password, "n^2ew"); // as the server took it, without the quotes
}

TEST_F(CoDServerTest, NothingGoesOutWhileNotConnected)
{
    // Tries a command, a set and a reread, and compares the counts with those from before the
    // calls. It runs twice: on a server that never connected, and after a disconnect, when history
    // and console are no longer empty.
    const auto refusedEverything = [&] {
        const auto sentBefore = game.commands().size();
        const auto historyBefore = server.commandHistory().size();
        const std::string outputBefore = console.output;
        for (const RConReply &reply : {server.sendCommand("status"), server.setDvar("sv_hostname", "x")}) {
            EXPECT_EQ(reply.code, RConResultError);
            EXPECT_EQ(reply.text, "Not connected to a game server.");
        }
        // Returns no reply to check, so the unchanged number of requests is the evidence that it
        // sent nothing.
        server.updateDvarFromServer("sv_hostname");
        EXPECT_EQ(game.commands().size(), sentBefore);
        EXPECT_EQ(server.commandHistory().size(), historyBefore);
        EXPECT_EQ(console.output, outputBefore);
    };
    refusedEverything();

    connect();
    server.sendCommand("status");
    server.disconnect();
    EXPECT_FALSE(server.isConnected());
    refusedEverything();
    // Disconnecting keeps what the connection learned.
    EXPECT_EQ(server.dvarList().at("sv_hostname"), "Test Server");
    EXPECT_EQ(tabs.shown.size(), 7u);
}

// A server holding the seven required dvars and nothing else.
std::map<std::string, std::string> requiredDvarsOnly()
{
    // All seven are present, so the handshake of a test that uses this is a single request, the
    // dump. Later requests can then be picked by their position.
    return {{"rcon_password", "secret"}, {"sv_hostname", "a"}, {"sv_ranked", "0"}, {"playlist_enabled", "0"},
            {"playlist_excludeMap", "x"}, {"playlist_excludeGametype", "x"}, {"playlist_excludeGametypeMap", "x"}};
}

TEST(CoDServerThreads, SetDvarFromAWorkerTouchesStateOnTheMainThread)
{
    FakeAlerts alerts;
    MainLoopScheduler scheduler;
    FakeGameServer game;
    game.dvars = requiredDvarsOnly();
    FakeConsole console;
    FakePasswordField passwordField;
    CoDServer server(alerts, scheduler, game.exchange());
    ConsoleController consoleController(server, console, console, console);
    server.passwordChanges().subscribe([&](const std::string &text) { passwordField.setText(text); });
    server.connectToHost("127.0.0.1", "28960", "secret");

    // Set as the worker's last step. The main thread looks at seenByWorker and workerId after the
    // join, so those two need no protection of their own.
    std::atomic<bool> done{false};
    std::map<std::string, std::string> seenByWorker;
    std::thread::id workerId;
    std::thread worker([&] {
        workerId = std::this_thread::get_id();
        // The worker waits here until the main thread has applied the change. That is why the next
        // command already carries the new password and the cache can be read right after.
        server.setDvar("rcon_password", "fromworker");
        server.sendCommand("status");
        seenByWorker = server.dvarList(); // the main thread has finished its part
        done = true;
    });
    // The main thread has to keep running its loop while the worker is busy. Joining straight away
    // would leave the worker waiting for work that no one carries out.
    scheduler.runUntil([&] { return done.load(); });
    worker.join();

    const auto requests = game.requests();
    // The dump, the set and the status command. Index 0 is the handshake from the main thread, and
    // 1 and 2 come from the worker.
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[1].thread, workerId); // the exchanges run on the worker
    EXPECT_EQ(requests[2].thread, workerId);
    EXPECT_EQ(requests[2].password, "fromworker");
    EXPECT_EQ(seenByWorker.at("rcon_password"), "fromworker");
    EXPECT_EQ(console.threads, std::set<std::thread::id>{std::this_thread::get_id()});
    EXPECT_EQ(passwordField.thread, std::this_thread::get_id());
    EXPECT_EQ(passwordField.text, "fromworker");
    EXPECT_EQ(server.commandHistory(), std::vector<std::string>{"status"});
}

// A worker that runs its jobs when told, on the test's thread.
class HeldWorker final : public BackgroundWorker {
public:
    // Just stores the job. The test can thus look at the state between handing a command over and
    // sending it, and can connect anew in between.
    void runInBackground(std::function<void()> job) override { jobs.push_back(std::move(job)); }
    // The jobs run on the test's own thread, so even inside runAll the caller is not on a worker
    // thread.
    bool isWorkerThread() const override { return false; }
    void runAll()
    {
        while (!jobs.empty()) {
            // The job is taken out of the queue before it runs, so it may queue another one
            // without disturbing the loop, which then picks that one up as well.
            auto job = std::move(jobs.front());
            jobs.pop_front();
            job();
        }
    }
    std::deque<std::function<void()>> jobs;
};

// What a timer sends goes out on the worker: the history takes it at once,
// the console its reply on the main thread afterwards; a reply that comes
// after a new attempt began belongs to no connection shown.
TEST(CoDServerThreads, BackgroundCommandsAnswerOnTheMainThreadForTheirOwnConnection)
{
    FakeAlerts alerts;
    ManualScheduler scheduler;
    FakeGameServer game;
    game.dvars = requiredDvarsOnly();
    game.canned["status"] = {RConResultSuccess, "map: mp_nuketown\n"};
    HeldWorker worker;
    CoDServer server(alerts, scheduler, game.exchange(), &worker);
    server.connectToHost("127.0.0.1", "28960", "secret");
    // Noted after the handshake, so the counts below speak of the background command alone.
    const std::size_t sentAtConnect = game.requests().size();

    std::vector<RConReply> replies;
    server.sendCommandInBackground("status", [&](const RConReply &reply) { replies.push_back(reply); });
    EXPECT_EQ(server.commandHistory(), std::vector<std::string>{"status"});
    EXPECT_EQ(game.requests().size(), sentAtConnect);
    worker.runAll();
    EXPECT_EQ(game.requests().size(), sentAtConnect + 1);
    // The exchange is done but its reply waits in the scheduler. It arrives when the main thread
    // runs what is due, here by advancing the clock by nothing.
    EXPECT_TRUE(replies.empty());
    scheduler.advance(std::chrono::milliseconds(0));
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_TRUE(replies[0].ok());
    EXPECT_EQ(server.console().entries().back().echo, "] status\n");

    // Queued under the first connection, but run after a new attempt has begun. The callback is
    // still called, with a reply that is not ok, so a caller waiting for it does not hang; the new
    // connection's console shows nothing of it.
    server.sendCommandInBackground("teamstatus", [&](const RConReply &reply) { replies.push_back(reply); });
    server.connectToHost("127.0.0.1", "28960", "secret");
    worker.runAll();
    scheduler.advance(std::chrono::milliseconds(0));
    ASSERT_EQ(replies.size(), 2u);
    EXPECT_FALSE(replies[1].ok());
    for (const auto &entry : server.console().entries())
        EXPECT_EQ(entry.echo.find("teamstatus"), std::string::npos);
}

// The Maps timer's reading: its reads in one request on the worker, each
// echoed with its own reply on the main thread; a later connection's
// reading is not mixed with an earlier one.
TEST(CoDServerThreads, PackedBackgroundReadsAnswerEachCommandForTheirOwnConnection)
{
    FakeAlerts alerts;
    ManualScheduler scheduler;
    FakeGameServer game;
    game.dvars = requiredDvarsOnly();
    game.dvars["mapname"] = "mp_nuked";
    HeldWorker worker;
    CoDServer server(alerts, scheduler, game.exchange(), &worker);
    server.connectToHost("127.0.0.1", "28960", "secret");

    std::vector<std::vector<RConReply>> replies;
    // Each call adds one list of replies, so the outer size counts the callbacks and the inner one
    // the commands answered.
    const auto keep = [&](const std::vector<RConReply> &got) { replies.push_back(got); };
    server.sendCommandsInBackground({"mapname", "sv_hostname"}, keep);
    EXPECT_EQ(server.commandHistory(), (std::vector<std::string>{"mapname", "sv_hostname"}));
    worker.runAll();
    // One request carries both reads, while the history above and the console below have an entry
    // for each of them. The replies come back in the order of the commands.
    EXPECT_EQ(game.commands().back(), "mapname;sv_hostname");
    scheduler.advance(std::chrono::milliseconds(0));
    ASSERT_EQ(replies.size(), 1u);
    ASSERT_EQ(replies[0].size(), 2u);
    EXPECT_EQ(replies[0][0].text, FakeGameServer::queryReply("mapname", "mp_nuked"));
    const auto &entries = server.console().entries();
    ASSERT_GE(entries.size(), 2u);
    EXPECT_EQ(entries[entries.size() - 2].echo, "] mapname\n");
    EXPECT_EQ(entries.back().echo, "] sv_hostname\n");

    server.sendCommandsInBackground({"mapname", "sv_hostname"}, keep);
    // The reading is still queued when the connection changes. Its callback gets replies that are
    // not ok, and the console, emptied by the new attempt, stays empty.
    server.connectToHost("127.0.0.1", "28960", "secret");
    worker.runAll();
    scheduler.advance(std::chrono::milliseconds(0));
    ASSERT_EQ(replies.size(), 2u);
    EXPECT_FALSE(replies[1][0].ok());
    EXPECT_TRUE(server.console().entries().empty());
}

// The connection is not answering from an exchange that timed out until one
// the server answers, a refusal included; each attempt starts afresh.
TEST_F(CoDServerTest, AnsweringFollowsTheRepliesAndEveryAttemptStartsAfresh)
{
    connect();
    // Counts the changes, not the exchanges: the two timeouts below raise it by one, because the
    // second finds the state already set.
    int told = 0;
    server.answeringChanges().subscribe([&] { ++told; });
    EXPECT_TRUE(server.isAnswering());
    const auto before = std::chrono::system_clock::now();
    game.canned["status"] = {RConResultTimedOut, kTimedOut};
    server.sendCommand("status");
    server.sendCommand("status");
    EXPECT_FALSE(server.isAnswering());
    ASSERT_TRUE(server.notAnsweringSince());
    EXPECT_GE(*server.notAnsweringSince(), before);
    EXPECT_EQ(told, 1);

    // A refusal is a reply, so the server is there and counts as answering again.
    game.canned["status"] = {RConResultInvalidPassword, "Invalid password."};
    server.sendCommand("status");
    EXPECT_TRUE(server.isAnswering());
    EXPECT_EQ(told, 2);

    game.canned["status"] = {RConResultTimedOut, kTimedOut};
    server.sendCommand("status");
    EXPECT_FALSE(server.isAnswering());
    connect();
    EXPECT_TRUE(server.isAnswering());
    // The third change is the timeout just above and the fourth is the new attempt, which takes
    // the state back to answering.
    EXPECT_EQ(told, 4);

    // A host that refuses the port has no server listening; other errors
    // tell nothing.
    game.canned["status"] = {RConResultError, "Network error with 127.0.0.1:28960: Unable to connect to server."};
    server.sendCommand("status");
    EXPECT_FALSE(server.isAnswering());
    // This error comes from the program itself and says nothing about the server, so the state
    // stays as the refused port left it.
    game.canned["status"] = {RConResultError, "The program is closing."};
    server.sendCommand("status");
    EXPECT_FALSE(server.isAnswering());
}

// A worker's command waits for its reply while the main thread sends another:
// each command's echo stays next to its own reply.
TEST(CoDServerThreads, AnEntryIsWrittenWhole)
{
    FakeAlerts alerts;
    MainLoopScheduler scheduler;
    FakeGameServer game;
    game.dvars = requiredDvarsOnly();
    // The first promise tells the main thread that "slow" has reached the exchange; the second
    // holds it there until "fast" is finished. The overlap is thus certain and does not hang on
    // timing.
    std::promise<void> slowStarted, release;
    auto releaseFuture = release.get_future();
    const RConExchange answers = game.exchange();
    CoDServer server(alerts, scheduler,
                     [&](const std::string &host, std::int64_t port, const std::string &password,
                         const std::string &command, ResendClass resend) {
                         // "slow" alone is held up. The handshake and "fast" go on to the fake, so
                         // the main thread is not blocked by the worker's wait.
                         if (command == "slow") {
                             slowStarted.set_value();
                             releaseFuture.wait();
                             return RConReply{RConResultSuccess, "S\n"};
                         }
                         return answers(host, port, password, command, resend);
                     });
    FakeConsole console;
    ConsoleController consoleController(server, console, console, console);
    server.connectToHost("127.0.0.1", "28960", "secret");
    game.canned["fast"] = {RConResultSuccess, "F\n"};

    std::atomic<bool> done{false};
    auto started = slowStarted.get_future();
    std::thread worker([&] {
        server.sendCommand("slow");
        done = true;
    });
    // Polls without waiting, so that the loop keeps running in case the worker needs the main
    // thread before it reaches the exchange.
    scheduler.runUntil([&] { return started.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready; });
    server.sendCommand("fast");
    release.set_value();
    scheduler.runUntil([&] { return done.load(); });
    worker.join();

    // The console is ordered by reply, so "fast" stands first with its "F", and "slow" follows
    // with its own. The history is ordered by sending and has them the other way round.
    EXPECT_EQ(console.output, "] fast\nF\n] slow\nS\n");
    EXPECT_EQ(server.commandHistory(), (std::vector<std::string>{"slow", "fast"}));
}

TEST_F(CoDServerTest, AParticipantThatFailsTheHandshakeEndsTheAttempt)
{
    FunctionParticipant failing, later;
    int laterRuns = 0;
    // Returning false fails the handshake at this participant. The later one counts its runs and
    // would succeed, so a count of 0 shows that it was not called at all.
    failing.during = [](Handshake &) { return false; };
    later.during = [&](Handshake &) { return ++laterRuns, true; };
    server.participants().add(failing);
    server.participants().add(later);

    connect();

    EXPECT_FALSE(server.isConnected());
    EXPECT_EQ(hooks.playlistUpdates, 1); // registered first, it ran
    EXPECT_EQ(laterRuns, 0);
}

// --- remote console ------------------------------------------------------------

TEST_F(CoDServerTest, ReturnSendsTheLineEvenWhenEmpty)
{
    connect();
    game.canned["status"] = {RConResultSuccess, "map: mp_array\n"};
    // Any position other than -1 will do: it makes the reset after the line is sent visible.
    console.stepper = 1;

    type("status");
    EXPECT_EQ(game.commands().back(), "status");
    EXPECT_EQ(game.requests().back().password, "secret");
    EXPECT_EQ(console.output, "] status\nmap: mp_array\n");
    EXPECT_EQ(console.input, "");
    EXPECT_EQ(console.stepper, -1);

    game.canned[""] = {RConResultSuccess, ""};
    type("");
    EXPECT_EQ(game.commands().back(), "");
    EXPECT_EQ(server.commandHistory(), (std::vector<std::string>{"status", ""}));
    // The output ends with the echo of the empty line; the empty reply adds nothing to it.
    EXPECT_EQ(console.output.substr(console.output.size() - 3), "] \n");
}

TEST_F(CoDServerTest, StepperRecallsWithoutSendingAndNeverReadsPastTheHistory)
{
    connect();
    type("first");
    type("second");
    type("third");
    const auto sent = game.commands().size();
    // Three lines give the positions 0 to 2. The cursor stands at 3, one past the last entry, so
    // position 0 reads index 2, "third", and position 2 reads index 0, "first".
    EXPECT_EQ(console.stepperMaximum, 2);
    EXPECT_EQ(server.commandHistoryCursor(), 3u);

    EXPECT_EQ(recall(0), "third");
    EXPECT_EQ(recall(1), "second");
    EXPECT_EQ(recall(2), "first");
    EXPECT_EQ(recall(-1), "");
    EXPECT_EQ(game.commands().size(), sent);

    // Clears the history but leaves the stepper's maximum at 2, so the stepper can point at
    // entries that are gone. Those positions must give an empty text instead of reading past the
    // end.
    server.setConnectFailed();
    EXPECT_EQ(console.stepperMaximum, 2); // clearing leaves the stepper's bound
    EXPECT_EQ(recall(2), "");
    EXPECT_EQ(recall(0), "");
    type("fourth");
    EXPECT_EQ(recall(0), "fourth");
    EXPECT_EQ(recall(1), "");
    EXPECT_EQ(recall(-5), "");
}

// A line typed into the console and what the program concludes from it: whether playlists are now
// active, the value cached, and whether the set of tabs changes.
struct ShortcutCase {
    const char *name;
    const char *initial; // playlist_enabled on the server
    const char *typed;
    bool active;
    const char *cached;
    bool tabsSwitch;
};

class PlaylistShortcutTest : public CoDServerTest, public ::testing::WithParamInterface<ShortcutCase> {};

TEST_P(PlaylistShortcutTest, FollowsWhatWasTyped)
{
    const ShortcutCase &c = GetParam();
    game.dvars["playlist_enabled"] = c.initial;
    connect();
    const int tabChanges = tabs.setTabsCalls;

    type(c.typed);

    EXPECT_EQ(game.commands().back(), c.typed);
    EXPECT_EQ(server.playlistsActive(), c.active);
    EXPECT_EQ(server.dvarList().at("playlist_enabled"), c.cached);
    EXPECT_EQ(tabs.has(MainTab::Playlists), c.active);
    EXPECT_EQ(tabs.has(MainTab::Maps), !c.active);
    EXPECT_EQ(tabs.setTabsCalls, tabChanges + (c.tabsSwitch ? 1 : 0));
    if (c.tabsSwitch) {
        // The switch replaces the tabs while the user is typing, so Console has to be the selected
        // one again afterwards.
        EXPECT_EQ(tabs.selected, MainTab::Console);
    }
}

// The line has to begin with the name, in any case, and a blank; whatever follows that one blank
// is the value. "playlist_enabled  1" therefore caches " 1", which is not "1" and switches
// playlists off. "set playlist_enabled 1" and the bare name do not match and change nothing.
INSTANTIATE_TEST_SUITE_P(Console, PlaylistShortcutTest,
                         ::testing::Values(ShortcutCase{"On", "0", "playlist_enabled 1", true, "1", true},
                                           ShortcutCase{"Off", "1", "playlist_enabled 0", false, "0", true},
                                           ShortcutCase{"TwoBlanksIsNotOn", "1", "playlist_enabled  1", false, " 1", true},
                                           ShortcutCase{"PrefixOnlyLater", "0", "set playlist_enabled 1", false, "0", false},
                                           ShortcutCase{"NoBlank", "0", "playlist_enabled", false, "0", false},
                                           ShortcutCase{"AnyCase", "0", "PLAYLIST_Enabled 1", true, "1", true}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(CoDServerTest, PlaylistShortcutAppliesWhenTheCommandFails)
{
    connect();
    // The flag and the tabs follow the typed text and do not wait for a good reply, so even a
    // timeout leaves playlists active.
    game.canned["playlist_enabled 1"] = {RConResultTimedOut, kTimedOut};
    type("playlist_enabled 1");
    EXPECT_TRUE(server.playlistsActive());
    EXPECT_TRUE(tabs.has(MainTab::Playlists));
    // The failure's text ends its line: the next echo starts a new one.
    game.canned["status"] = {RConResultSuccess, ""};
    type("status");
    EXPECT_EQ(console.output, "] playlist_enabled 1\n" + kTimedOut + "\n] status\n");
}

TEST_F(CoDServerTest, PlaylistShortcutOnARankedServerKeepsTheRankedTabs)
{
    game.dvars["sv_ranked"] = "2";
    connect();
    type("playlist_enabled 1");
    // The flag changes, but the tabs of a ranked server do not depend on it, so the list stays the
    // same and Console is the selected tab.
    EXPECT_TRUE(server.playlistsActive());
    EXPECT_EQ(tabs.shown, CoDServer::rankedTabItems());
    EXPECT_EQ(tabs.selected, MainTab::Console);
}

TEST(MainTabLabels, TheLabelsTheProgramLooksFor)
{
    // The labels are compared by their text, so a renamed tab shows up here first. A new MainTab
    // value needs its own pair, as nothing in this test notices one that is absent.
    const std::pair<MainTab, const char *> labels[] = {
        {MainTab::Players, "Players"},
        {MainTab::Maps, "Maps"},
        {MainTab::Playlists, "Playlists"},
        {MainTab::RankedSettings, "Ranked Settings"},
        {MainTab::UnrankedSettings, "Unranked Settings"},
        {MainTab::Messages, "Messages"},
        {MainTab::ConfigBuilder, "Config Builder"},
        {MainTab::Records, "Records"},
        {MainTab::Console, "Console"},
    };
    for (const auto &[tab, label] : labels)
        EXPECT_STREQ(mainTabLabel(tab), label);
}

} // namespace
} // namespace vx::test
