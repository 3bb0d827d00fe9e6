/*
 * Drives ConfigLoader with a fake server, a clock moved by hand and recorded alerts and window
 * calls, and checks what is sent and how each line is accounted for. Text enters through
 * startLoad(), or through loadConfigFile(), which reads the file at once and starts a second
 * later. The loader packs settings into requests, tells failures in alerts, and finishes with a
 * summary alert and the completion hook. The work runs on its own thread, so a test joins it
 * before judging the outcome. The last two tests check the report texts and time estimates without
 * a load.
 */
#include "config/ConfigLoader.h"

#include "ConfigLoaderFakes.h"
#include "fakes/FakeAlerts.h"
#include "fakes/FakeServer.h"
#include "fakes/FileText.h"
#include "fakes/ManualScheduler.h"
#include "fakes/TempPaths.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

using namespace std::chrono_literals;
using Strings = std::vector<std::string>;

class ConfigLoaderTest : public ::testing::Test {
protected:
    // Passes by the file and the one-second delay. After join() the worker has finished, and the
    // recorded members can be read without a lock.
    void load(const std::string &text)
    {
        loader.startLoad(text);
        threads.join();
    }

    // Its commands list has an entry for each setting sent and its requests list one for each
    // request, so the two differ in length when settings are packed.
    test::FakeServer server;
    test::ManualScheduler scheduler;
    test::FakeAlerts alerts;
    test::RecordingLoadView view;
    test::ThreadRunner threads;
    // Declared after the parts it is given, since members are built in this order and destroyed in
    // reverse.
    ConfigLoader loader{server, scheduler, alerts, view, threads.runner()};
    test::TempDir dir;

    // A setting line long enough that two fit in one request, not three.
    static std::string longSetting(const std::string &name) { return name + " \"" + std::string(450, 'x') + "\"\n"; }
    // Names alone are enough to check order and packing, and keep the 450-character values out of
    // failure messages.
    Strings setNames() const
    {
        Strings names;
        for (const auto &[name, value] : server.sets)
            names.push_back(name);
        return names;
    }
};

// A request that times out fails every setting in it: told once, each
// listed at the end.
TEST_F(ConfigLoaderTest, ARequestThatTimesOutFailsEachOfItsSettings)
{
    std::vector<ConfigLoadResult> results;
    loader.setCompletionHook([&](const ConfigLoadResult &result) { results.push_back(result); });
    // Only the second reply is a time-out, yet all three settings fail with it: they share one
    // request, so none of them can be taken as set.
    server.replies = {{RConResultSuccess, ""}, {RConResultTimedOut, "Timed out"}};

    load("// Written by hand\nzeta \"3\"\nalpha \"1\"\r\nmid \"2\"\n");

    // File order, not name order; the value goes without its quotes.
    EXPECT_EQ(server.commands, (Strings{"setadmindvar zeta \"3\"", "setadmindvar alpha \"1\"",
                                        "setadmindvar mid \"2\""}));
    EXPECT_EQ(server.requests.size(), 1u);
    ASSERT_EQ(alerts.shown.size(), 2u);
    EXPECT_EQ(alerts.shown[0].title, "Remote Command Failure");
    EXPECT_EQ(alerts.shown[0].text, "Line 2: 'zeta' returned an error: Timed out");
    EXPECT_EQ(alerts.shown[0].stopButton, "Stop Loading");
    // The end sheet, once the window has gone.
    EXPECT_EQ(alerts.shown[1].title, "Configuration Loaded");
    EXPECT_EQ(alerts.shown[1].text, "0 of 3 settings set; 3 failed.");
    EXPECT_EQ(alerts.shown[1].details, "line 2: zeta: failed: Timed out\n    zeta \"3\"\n"
                                       "line 3: alpha: failed: Timed out\n    alpha \"1\"\n"
                                       "line 4: mid: failed: Timed out\n    mid \"2\"\n");
    // All three in one request: the window moves once.
    EXPECT_EQ(view.events, (Strings{"show Loading configuration... 100 0", "max 3",
                                    "status 0 of 3 settings, about 1 s left", "progress 2", "close"}));
    EXPECT_FALSE(view.open);
    EXPECT_FALSE(loader.isLoading());
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].total, 3u);
    EXPECT_EQ(results[0].failed, 3u);
    EXPECT_FALSE(results[0].cancelled);
    ASSERT_EQ(results[0].lines.size(), 3u);
    EXPECT_EQ(results[0].lines[1],
              (ConfigLineReport{3, "alpha \"1\"", "alpha", ConfigLineOutcome::Failed, "Timed out"}));
}

// Once cut at its first inner quote, this value was sent as "It's ".
TEST_F(ConfigLoaderTest, AValueWithAnInnerQuoteIsNotSentButReported)
{
    load("g_motd \"It's \"great\"\nsv_maxclients 18\nsv_hostname \"The \"best\" one\"\n");
    EXPECT_EQ(server.commands, Strings{"setadmindvar sv_maxclients \"18\""});
    // Each is told, though both have the same reason and share a request.
    ASSERT_EQ(alerts.shown.size(), 3u);
    EXPECT_EQ(alerts.shown[0].title, "Remote Command Failure");
    // Searching at position 0 alone makes this a prefix test; the rest of the wording is left open
    // but for the words checked next.
    EXPECT_EQ(alerts.shown[0].text.rfind("Line 1: 'g_motd' returned an error: ", 0), 0u) << alerts.shown[0].text;
    EXPECT_NE(alerts.shown[0].text.find("double quote"), std::string::npos) << alerts.shown[0].text;
    EXPECT_EQ(alerts.shown[1].text.rfind("Line 3: 'sv_hostname' returned an error: ", 0), 0u) << alerts.shown[1].text;
    // The two values count as failed, not as refused, because the server never saw them.
    EXPECT_EQ(alerts.shown[2].text, "1 of 3 settings set; 2 failed.");
    // Values that are not sent keep their place in the count, so the window still moves to the
    // last index, 2.
    EXPECT_EQ(view.eventsStartingWith("progress"), Strings{"progress 2"});
}

TEST_F(ConfigLoaderTest, TheEnginesRefusalsCountAsRefused)
{
    // All three replies come with RConResultSuccess, because the server did answer; a refusal
    // shows only in the text. The notice about restarting is no refusal, so sv_maxclients counts
    // as set.
    server.replies = {{RConResultSuccess, "setadmindvar failed: dvar 'sv_nosuch' not found.\n"},
                      {RConResultSuccess, "sv_maxclients will be changed upon restarting.\n"},
                      {RConResultSuccess,
                       "'abc' is not a valid value for dvar 'scr_tdm_scorelimit'\n  Domain is any integer\n"}};
    load("sv_nosuch \"1\"\nsv_maxclients \"12\"\nscr_tdm_scorelimit \"abc\"\n");
    ASSERT_EQ(alerts.shown.size(), 3u);
    EXPECT_EQ(alerts.shown[0].text,
              "Line 1: 'sv_nosuch' returned an error: setadmindvar failed: dvar 'sv_nosuch' not found.\n");
    EXPECT_EQ(alerts.shown[1].text.rfind("Line 3: 'scr_tdm_scorelimit' returned an error: 'abc' is not a valid", 0),
              0u);
    EXPECT_EQ(alerts.shown[2].text, "1 of 3 settings set; 2 refused by the server.");
    // Here a reply is folded onto one line: its inner line break and the blanks after it become
    // one space, and the break at its end goes. The alert above keeps the reply as it came.
    EXPECT_EQ(alerts.shown[2].details,
              "line 1: sv_nosuch: refused: setadmindvar failed: dvar 'sv_nosuch' not found.\n"
              "    sv_nosuch \"1\"\n"
              "line 3: scr_tdm_scorelimit: refused: 'abc' is not a valid value for dvar 'scr_tdm_scorelimit' Domain "
              "is any integer\n"
              "    scr_tdm_scorelimit \"abc\"\n");
}

// Each line that is no setting is listed at the end; one whose value cannot
// be sent as written is also told when the load comes to it.
TEST_F(ConfigLoaderTest, SkippedLinesAreToldInFileOrderAndListedAtTheEnd)
{
    std::vector<ConfigLoadResult> results;
    loader.setCompletionHook([&](const ConfigLoadResult &result) { results.push_back(result); });
    load("a \"1\"\ng_motd \"unclosed\nmap_rotate\nb 2\na \"3\"\n");
    EXPECT_EQ(server.commands, (Strings{"setadmindvar a \"1\"", "setadmindvar b \"2\""}));
    ASSERT_EQ(alerts.shown.size(), 2u);
    EXPECT_EQ(alerts.shown[0].title, "Configuration Line Skipped");
    EXPECT_EQ(alerts.shown[0].text, "Line 2 ('g_motd') was skipped: The value's opening quote is never closed, so the "
                                    "value cannot be sent as written.");
    EXPECT_EQ(alerts.shown[0].stopButton, "Stop Loading");
    // The total takes in the skipped lines, 2 set and 3 skipped, unlike the window, which counts
    // settings only.
    EXPECT_EQ(alerts.shown[1].text, "2 of 5 settings set; 3 lines skipped.");
    ASSERT_EQ(results.size(), 1u);
    std::vector<std::size_t> lineNumbers;
    for (const auto &report : results[0].lines)
        lineNumbers.push_back(report.line);
    // Set and skipped lines are merged by line number, not listed as two groups.
    EXPECT_EQ(lineNumbers, (std::vector<std::size_t>{1, 2, 3, 4, 5}));
    EXPECT_EQ(view.eventsStartingWith("progress"), (Strings{"progress 0", "progress 1"}));
}

TEST_F(ConfigLoaderTest, CancelStopsAfterTheRequestBeingSent)
{
    std::vector<ConfigLoadResult> results;
    loader.setCompletionHook([&](const ConfigLoadResult &result) { results.push_back(result); });
    // The cancel comes from within the progress call, on the worker's own thread. It takes effect
    // before the next request: a and b, which share the current one, are sent, and c is not.
    view.onProgress = [this](double) { loader.cancelLoad(); };
    // Two of these fit in one request, not three.
    load(longSetting("a") + longSetting("b") + longSetting("c") + "d\n");
    EXPECT_EQ(setNames(), (Strings{"a", "b"}));
    EXPECT_EQ(view.events.back(), "close");
    ASSERT_EQ(results.size(), 1u);
    EXPECT_TRUE(results[0].cancelled);
    EXPECT_EQ(results[0].set, 2u);
    EXPECT_EQ(results[0].notSent, 1u);
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_EQ(alerts.shown[0].title, "Configuration Load Stopped");
    // The line d has no value, so it counts as skipped, not as unsent: 2 set, 1 not sent and 1
    // skipped make 4.
    EXPECT_EQ(alerts.shown[0].text, "2 of 4 settings set; 1 not sent after the load was stopped; 1 line skipped.");

    // The next load starts afresh.
    view.onProgress = nullptr;
    // The hook had to be cleared first, or it would cancel this load as well. That d is sent shows
    // that the earlier cancel does not linger.
    load("d \"4\"\n");
    EXPECT_EQ(server.commands.back(), "setadmindvar d \"4\"");
}

// Each request holds as many settings as fit, in file order, and the window
// moves once per request.
TEST_F(ConfigLoaderTest, SettingsArePackedInFileOrderAndTheWindowMovesPerRequest)
{
    load(longSetting("e") + longSetting("d") + "// between\n" + longSetting("c") + longSetting("b") +
         longSetting("a"));
    // The comment line in the middle does not break up the packing: the requests hold e and d,
    // then c and b, then a.
    EXPECT_EQ(setNames(), (Strings{"e", "d", "c", "b", "a"}));
    // Each status gives the settings done before the request. Three requests at two a second take
    // 1.5 s, shown as 2; two take 1 s, and the last one 0.5 s, shown as 1.
    EXPECT_EQ(view.eventsStartingWith("status"),
              (Strings{"status 0 of 5 settings, about 2 s left", "status 2 of 5 settings, about 1 s left",
                       "status 4 of 5 settings, about 1 s left"}));
    // The last settings of the three requests have the indexes 1, 3 and 4.
    EXPECT_EQ(view.eventsStartingWith("progress"), (Strings{"progress 1", "progress 3", "progress 4"}));
    EXPECT_EQ(alerts.titles(), Strings{"Configuration Loaded"});
}

// With packing off (the preference, or a server that runs only the first
// command of a request) each setting is a request, and the window moves per
// setting.
TEST_F(ConfigLoaderTest, WithoutPackingEachSettingIsARequest)
{
    // Must be set before the load starts, as it decides how the settings are grouped.
    server.packing = false;
    load("a \"1\"\nb \"2\"\nc \"3\"\n");
    EXPECT_EQ(server.requests, (Strings{"setadmindvar a \"1\"", "setadmindvar b \"2\"", "setadmindvar c \"3\""}));
    EXPECT_EQ(view.eventsStartingWith("status"),
              (Strings{"status 0 of 3 settings, about 1 s left", "status 1 of 3 settings, about 1 s left",
                       "status 2 of 3 settings, about 1 s left"}));
    // Packed, these three would share a request and the window would move once, straight to 2.
    EXPECT_EQ(view.eventsStartingWith("progress"), (Strings{"progress 0", "progress 1", "progress 2"}));
}

// The connection went during a long load: one alert, Stop Loading, and the
// rest is not sent, instead of one alert for every line.
TEST_F(ConfigLoaderTest, StopLoadingOnAFailureAlertEndsTheLoad)
{
    std::string text;
    for (int i = 0; i < 3000; ++i) {
        text += longSetting("sv_setting" + std::to_string(i));
        server.setReplies.push_back({RConResultError, "Not connected to a game server."});
    }
    text += "g_motd \"unclosed\n";
    // The first alert, index 0, is answered with its stop button.
    alerts.stopAt = 0;
    load(text);
    // The second setting of the request came back failed too: it is in the
    // end sheet, with no alert of its own.
    ASSERT_EQ(alerts.shown.size(), 2u);
    EXPECT_EQ(alerts.shown[0].text, "Line 1: 'sv_setting0' returned an error: Not connected to a game server.");
    EXPECT_EQ(alerts.shown[1].title, "Configuration Load Stopped");
    // The request on its way held two settings, so 2 failed and 2998 of the 3000 were not sent;
    // the unclosed line at the end makes the total 3001. It is listed as skipped even though the
    // load never came to it.
    EXPECT_EQ(alerts.shown[1].text,
              "0 of 3001 settings set; 2 failed; 2998 not sent after the load was stopped; 1 line skipped.");
    // Two settings to a request make 1500 requests, and at two a second these take 750 s, or 12
    // min 30 s. One status shows that no second request was begun.
    EXPECT_EQ(view.eventsStartingWith("status"), Strings{"status 0 of 3000 settings, about 12 min 30 s left"});

    // Stop on a skipped line's alert too.
    alerts.shown.clear();
    server.commands.clear();
    // The unsendable line comes first this time, so its alert is answered before a goes out and
    // nothing is sent at all.
    load("g_motd \"unclosed\na \"1\"\n");
    EXPECT_TRUE(server.commands.empty());
    EXPECT_EQ(alerts.shown.back().text, "0 of 2 settings set; 1 not sent after the load was stopped; 1 line skipped.");
}

TEST_F(ConfigLoaderTest, AFileWithoutSettingsOpensAndClosesTheWindow)
{
    load("// nothing here\n\n  \n");
    // Without a request there is no status and no progress, but the window is still closed and the
    // summary still shown, so the user learns that the file held no settings.
    EXPECT_EQ(view.events, (Strings{"show Loading configuration... 100 0", "max 0", "close"}));
    EXPECT_TRUE(server.commands.empty());
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_EQ(alerts.shown[0].text, "0 of 0 settings set.");
}

TEST_F(ConfigLoaderTest, TheFileIsReadAtOnceAndLoadedOneSecondLater)
{
    const auto path = dir.path() / "server.cfg";
    test::writeFileText(path, "a \"1\"\n");
    ASSERT_TRUE(loader.loadConfigFile(path));
    // Changing the file after the call shows that the delayed load works from the text already in
    // memory.
    test::writeFileText(path, "b \"2\"\n"); // what was read counts
    EXPECT_FALSE(loader.loadConfigFile(path)); // one load at a time
    // One millisecond short of the delay, so not even the window has opened.
    scheduler.advance(999ms);
    EXPECT_TRUE(view.events.empty());
    scheduler.advance(1ms);
    // Only the last millisecond starts the worker, so a join before it would have had nothing to
    // wait for.
    threads.join();
    EXPECT_EQ(server.commands, Strings{"setadmindvar a \"1\""});
    EXPECT_EQ(alerts.titles(), Strings{"Configuration Loaded"});
}

TEST_F(ConfigLoaderTest, CancelDuringTheDelaySendsNothing)
{
    const auto path = dir.path() / "server.cfg";
    test::writeFileText(path, "a \"1\"\n");
    ASSERT_TRUE(loader.loadConfigFile(path));
    // The cancel does not take the waiting job off the scheduler. The load still begins when the
    // delay ends, finds itself cancelled, and goes through its usual end: the window opens and
    // closes, the summary is shown, and isLoading() turns false.
    loader.cancelLoad();
    scheduler.advance(1s);
    threads.join();
    EXPECT_TRUE(server.commands.empty());
    EXPECT_EQ(view.events, (Strings{"show Loading configuration... 100 0", "max 1", "close"}));
    EXPECT_FALSE(loader.isLoading());
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_EQ(alerts.shown[0].text, "0 of 1 setting set; 1 not sent after the load was stopped.");
}

TEST_F(ConfigLoaderTest, AFileThatCannotBeReadIsReportedAndNothingStarts)
{
    const auto missing = dir.path() / "missing.cfg";
    const auto binary = dir.path() / "binary.cfg";
    // The length of 9 is needed: without it the string would end at the NUL, and the file would be
    // a good one with a single setting.
    test::writeFileText(binary, std::string("a \"1\"\n\0\x01\x02", 9));
    struct Case {
        std::filesystem::path path;
        bool connected;
        std::string text;
    };
    // The last case uses the binary file again but without a connection. The message is then about
    // the server, so the connection is checked before the file's content is judged.
    const std::vector<Case> cases{
        {missing, true, "The file \"" + missing.string() + "\" could not be read: No such file or directory"},
        {binary, true, "The file \"" + binary.string() + "\" could not be read: it holds NUL bytes"},
        {binary, false, "No server is connected: connect to the server, then load the file."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        // Each case expects exactly one alert, so those of the case before have to go.
        alerts.shown.clear();
        server.connected = c.connected;
        EXPECT_FALSE(loader.loadConfigFile(c.path));
        ASSERT_EQ(alerts.shown.size(), 1u);
        EXPECT_EQ(alerts.shown[0].title, "Configuration Not Loaded");
        EXPECT_EQ(alerts.shown[0].text.rfind(c.text, 0), 0u) << alerts.shown[0].text;
        // A refused file must leave no delayed start behind, or a load would begin a second after
        // the error.
        EXPECT_EQ(scheduler.pendingCount(), 0u);
        EXPECT_FALSE(loader.isLoading());
    }
}

TEST(ConfigLoadResultTest, TheSummaryAndTheLinesAsACommandLineClientPrintsThem)
{
    ConfigLoadResult result;
    // add() appends the report and also raises the count for its outcome, and the summary is made
    // from these counts.
    result.add({1, "g_one \"1\"", "g_one", ConfigLineOutcome::Set, {}});
    result.add({12, "g_motd \"x\"", "g_motd", ConfigLineOutcome::Refused, "g_motd is write protected.\n"});
    result.add({13, "map_rotate", {}, ConfigLineOutcome::Skipped, "The line holds no value."});
    result.add({14, std::string(200, 'x') + " 1", "xx", ConfigLineOutcome::Failed, "Timed out"});
    EXPECT_EQ(configLoadSummary(result), "1 of 4 settings set; 1 refused by the server; 1 failed; 1 line skipped");
    // The line wording shortens only the part about refusals. Neither form ends in a full stop;
    // the alert's text has one.
    EXPECT_EQ(configLoadSummary(result, ConfigSummaryWording::Line),
              "1 of 4 settings set; 1 refused; 1 failed; 1 line skipped");
    // The line break that ends the server's reply is dropped, so that the report stays on one
    // line.
    EXPECT_EQ(configLineReportText(result.lines[1]), "line 12: g_motd: refused: g_motd is write protected.");
    // This line has no name, so its text is put in brackets after the reason to show which line is
    // meant.
    EXPECT_EQ(configLineReportText(result.lines[2]), "line 13: skipped: The line holds no value. (map_rotate)");
    // A long line is shown by its start.
    const std::string problems = configLoadProblems(result);
    // The 200 x are cut to 120, and the three bytes after them are the UTF-8 form of one ellipsis
    // character.
    EXPECT_NE(problems.find("    " + std::string(120, 'x') + "\xE2\x80\xA6\n"), std::string::npos) << problems;
    // A line that was set is no problem and is left out.
    EXPECT_EQ(problems.find("g_one"), std::string::npos);
}

TEST(ConfigLoaderTimeTest, TimeLeftFromTheServersRate)
{
    // Never faster than the server's two requests a second (counted in requests).
    EXPECT_EQ(ConfigLoader::estimateTimeLeft(0, 300, 0ms), 150s);
    // Ten requests in 1 s is 100 ms each, but the estimate does not go below 500 ms: the 290 left
    // take 145 s. In the next case they took 1 s each, which is above that floor, so it is used as
    // measured and gives 290 s.
    EXPECT_EQ(ConfigLoader::estimateTimeLeft(10, 300, 1000ms), 145s);
    // Slower when the settings so far took longer (a time-out, a busy server).
    EXPECT_EQ(ConfigLoader::estimateTimeLeft(10, 300, 10s), 290s);
    // Nothing is left to send, so the time spent so far does not matter.
    EXPECT_EQ(ConfigLoader::estimateTimeLeft(3, 3, 2s), 0ms);

    // Part seconds are rounded up before the minutes are split off: 500 ms is shown as 1 s, and
    // 59001 ms becomes 60 s, hence 1 min 0 s.
    EXPECT_EQ(ConfigLoader::timeLeftText(150s), "about 2 min 30 s left");
    EXPECT_EQ(ConfigLoader::timeLeftText(500ms), "about 1 s left");
    EXPECT_EQ(ConfigLoader::timeLeftText(59001ms), "about 1 min 0 s left");
    EXPECT_EQ(ConfigLoader::statusText(120, 300, 4s), "120 of 300 settings, about 4 s left");
    // The word setting follows the total, not the number done, and is singular for a total of 1.
    EXPECT_EQ(ConfigLoader::statusText(1, 1, 400ms), "1 of 1 setting, about 1 s left");
}

} // namespace
} // namespace vx
