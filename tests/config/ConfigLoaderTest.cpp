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
    void load(const std::string &text)
    {
        loader.startLoad(text);
        threads.join();
    }

    test::FakeServer server;
    test::ManualScheduler scheduler;
    test::FakeAlerts alerts;
    test::RecordingLoadView view;
    test::ThreadRunner threads;
    ConfigLoader loader{server, scheduler, alerts, view, threads.runner()};
    test::TempDir dir;
};

TEST_F(ConfigLoaderTest, ThreeSettingsTheSecondFailing)
{
    std::vector<ConfigLoadResult> results;
    loader.setCompletionHook([&](const ConfigLoadResult &result) { results.push_back(result); });
    server.replies = {{RConResultSuccess, ""}, {RConResultTimedOut, "Timed out"}, {RConResultSuccess, ""}};

    load("// Written by hand\nzeta \"3\"\nalpha \"1\"\r\nmid \"2\"\n");

    // File order, not name order; the value goes without its quotes.
    EXPECT_EQ(server.commands, (Strings{"setadmindvar zeta \"3\"", "setadmindvar alpha \"1\"",
                                        "setadmindvar mid \"2\""}));
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_EQ(alerts.shown[0].title, "Remote Command Failure");
    EXPECT_EQ(alerts.shown[0].text, "'alpha' returned an error: Timed out");
    EXPECT_EQ(view.events, (Strings{"show Loading configuration... 100 0", "max 3", "status 1 of 3: zeta",
                                    "progress 0", "status 2 of 3: alpha", "progress 1", "status 3 of 3: mid",
                                    "progress 2", "close"}));
    EXPECT_FALSE(view.open);
    EXPECT_FALSE(loader.isLoading());
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].total, 3u);
    EXPECT_EQ(results[0].sent, 2u);
    EXPECT_EQ(results[0].failed, 1u);
    EXPECT_FALSE(results[0].cancelled);
}

TEST_F(ConfigLoaderTest, AValueWithAnInnerQuoteIsNotSentButReported)
{
    load("g_motd \"Hi\\\"; quit\"\nsv_maxclients \"18\"\n");
    EXPECT_EQ(server.commands, Strings{"setadmindvar sv_maxclients \"18\""});
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_EQ(alerts.shown[0].title, "Remote Command Failure");
    EXPECT_EQ(alerts.shown[0].text.rfind("'g_motd' returned an error: The value holds a double quote", 0), 0u)
        << alerts.shown[0].text;
    EXPECT_EQ(view.eventsStartingWith("progress"), (Strings{"progress 0", "progress 1"}));
}

TEST_F(ConfigLoaderTest, TheEnginesRefusalsCountAsFailures)
{
    server.replies = {{RConResultSuccess, "setadmindvar failed: dvar 'sv_nosuch' not found.\n"},
                      {RConResultSuccess, "sv_maxclients will be changed upon restarting.\n"},
                      {RConResultSuccess, "'abc' is not a valid value for dvar 'scr_tdm_scorelimit'\n  Domain is..."}};
    load("sv_nosuch \"1\"\nsv_maxclients \"12\"\nscr_tdm_scorelimit \"abc\"\n");
    ASSERT_EQ(alerts.shown.size(), 2u);
    EXPECT_EQ(alerts.shown[0].text, "'sv_nosuch' returned an error: setadmindvar failed: dvar 'sv_nosuch' not found.\n");
    EXPECT_EQ(alerts.shown[1].text.rfind("'scr_tdm_scorelimit' returned an error: 'abc' is not a valid", 0), 0u);
}

TEST_F(ConfigLoaderTest, CancelStopsAfterTheSettingBeingSent)
{
    std::vector<ConfigLoadResult> results;
    loader.setCompletionHook([&](const ConfigLoadResult &result) { results.push_back(result); });
    view.onProgress = [this](double progress) {
        if (progress == 0)
            loader.cancelLoad();
    };
    load("a \"1\"\nb \"2\"\nc \"3\"\n");
    EXPECT_EQ(server.commands, Strings{"setadmindvar a \"1\""});
    EXPECT_EQ(view.events.back(), "close");
    ASSERT_EQ(results.size(), 1u);
    EXPECT_TRUE(results[0].cancelled);
    EXPECT_EQ(results[0].sent, 1u);

    // The next load starts afresh.
    view.onProgress = nullptr;
    load("d \"4\"\n");
    EXPECT_EQ(server.commands.back(), "setadmindvar d \"4\"");
}

TEST_F(ConfigLoaderTest, AFileWithoutSettingsOpensAndClosesTheWindow)
{
    load("// nothing here\n\n  \n");
    EXPECT_EQ(view.events, (Strings{"show Loading configuration... 100 0", "max 0", "close"}));
    EXPECT_TRUE(server.commands.empty());
}

TEST_F(ConfigLoaderTest, TheFileIsReadAtOnceAndLoadedOneSecondLater)
{
    const auto path = dir.path() / "server.cfg";
    test::writeFileText(path, "a \"1\"\n");
    ASSERT_TRUE(loader.loadConfigFile(path));
    test::writeFileText(path, "b \"2\"\n"); // what was read counts
    EXPECT_FALSE(loader.loadConfigFile(path)); // one load at a time
    scheduler.advance(999ms);
    EXPECT_TRUE(view.events.empty());
    scheduler.advance(1ms);
    threads.join();
    EXPECT_EQ(server.commands, Strings{"setadmindvar a \"1\""});
    EXPECT_TRUE(alerts.shown.empty());
}

TEST_F(ConfigLoaderTest, CancelDuringTheDelaySendsNothing)
{
    const auto path = dir.path() / "server.cfg";
    test::writeFileText(path, "a \"1\"\n");
    ASSERT_TRUE(loader.loadConfigFile(path));
    loader.cancelLoad();
    scheduler.advance(1s);
    threads.join();
    EXPECT_TRUE(server.commands.empty());
    EXPECT_EQ(view.events, (Strings{"show Loading configuration... 100 0", "max 1", "close"}));
    EXPECT_FALSE(loader.isLoading());
}

TEST_F(ConfigLoaderTest, AFileThatCannotBeReadIsReportedAndNothingStarts)
{
    const auto path = dir.path() / "missing.cfg";
    EXPECT_FALSE(loader.loadConfigFile(path));
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_EQ(alerts.shown[0].title, "Configuration Not Loaded");
    EXPECT_EQ(alerts.shown[0].text, "The file \"" + path.string() + "\" could not be read: No such file or directory");
    EXPECT_EQ(scheduler.pendingCount(), 0u);
    EXPECT_FALSE(loader.isLoading());
}

TEST(ConfigLoaderTimeTest, TimeLeftFromTheServersRate)
{
    // Never faster than the server's two requests a second.
    EXPECT_EQ(ConfigLoader::estimateTimeLeft(0, 300, 0ms), 150s);
    EXPECT_EQ(ConfigLoader::estimateTimeLeft(10, 300, 1000ms), 145s);
    // Slower when the settings so far took longer (a time-out, a busy server).
    EXPECT_EQ(ConfigLoader::estimateTimeLeft(10, 300, 10s), 290s);
    EXPECT_EQ(ConfigLoader::estimateTimeLeft(3, 3, 2s), 0ms);

    EXPECT_EQ(ConfigLoader::timeLeftText(150s), "about 2 min 30 s left");
    EXPECT_EQ(ConfigLoader::timeLeftText(500ms), "about 1 s left");
    EXPECT_EQ(ConfigLoader::timeLeftText(59001ms), "about 1 min 0 s left");
    EXPECT_EQ(ConfigLoader::statusText(11, 300, "scr_tdm_scorelimit", 144s),
              "12 of 300: scr_tdm_scorelimit\nabout 2 min 24 s left");
}

} // namespace
} // namespace vx
