// The loader's worker against the simulated server over real UDP: each
// setting is one exchange, what arrives is read from the server's transcript.
#include "config/ConfigLoader.h"

#include "ConfigLoaderFakes.h"
#include "fakes/SimConnectionTest.h"

#include <gtest/gtest.h>

namespace vx::test {
namespace {

using Strings = std::vector<std::string>;

constexpr const char *kPassword = "simsecret";
constexpr const char *kFile = "//\n// 'Server' Settings\n//\n"
                              "g_motd \"Welcome back\"\n"
                              "sv_nosuchdvar \"1\"\n"
                              "sv_maxPing \"250\"\n\n";

class ConfigLoaderSimTest : public SimConnectionTest {
protected:
    ConfigLoaderSimTest()
    {
        startServer(kPassword);
        connect(kPassword);
        EXPECT_TRUE(server.isConnected());
        handshakeLines = transcript().size();
    }

    Strings received() const { return transcriptAfter(handshakeLines); }
    std::string simValue(const std::string &name)
    {
        std::string value;
        sim->server().inspect([&](const SimState &state) { value = state.value(name); });
        return value;
    }
    void load(const std::string &text)
    {
        loader.startLoad(text);
        threads.join();
    }

    RecordingLoadView view;
    ThreadRunner threads;
    ConfigLoader loader{server, scheduler, alerts, view, threads.runner()};
    std::size_t handshakeLines = 0;
};

TEST_F(ConfigLoaderSimTest, ThreeSettingsTheSecondRefusedByTheServer)
{
    load(kFile);
    EXPECT_EQ(received(), (Strings{"setadmindvar g_motd \"Welcome back\"", "setadmindvar sv_nosuchdvar \"1\"",
                                   "setadmindvar sv_maxPing \"250\""}));
    EXPECT_TRUE(sim->server().droppedRequests().empty());
    ASSERT_EQ(alerts.shown.size(), 2u);
    EXPECT_EQ(alerts.shown[0].title, "Remote Command Failure");
    EXPECT_EQ(alerts.shown[0].text,
              "Line 5: 'sv_nosuchdvar' returned an error: setadmindvar failed: dvar 'sv_nosuchdvar' not found.\n");
    EXPECT_EQ(alerts.shown[1].text, "2 of 3 settings set; 1 refused by the server.");
    EXPECT_EQ(view.eventsStartingWith("max"), Strings{"max 3"});
    EXPECT_EQ(view.eventsStartingWith("progress"), (Strings{"progress 0", "progress 1", "progress 2"}));
    EXPECT_EQ(view.events.back(), "close");
    EXPECT_EQ(simValue("g_motd"), "Welcome back");
    EXPECT_EQ(simValue("sv_maxPing"), "250");
    // The console shows each setting with its own reply, and the cache takes
    // the value without the file's quotes.
    EXPECT_NE(console.output.find("] setadmindvar sv_nosuchdvar \"1\"\nsetadmindvar failed"), std::string::npos);
    EXPECT_EQ(server.dvarValue("sv_maxPing"), std::optional<std::string>("250"));
}

// The forms the engine's own configuration files use arrive as the server's
// own reading of them would set them; a value with an inner quote never leaves.
TEST_F(ConfigLoaderSimTest, EngineStyleLinesArriveWholeAndInnerQuotesStay)
{
    load("set sv_maxPing\t250 // the most\r\n"
         "seta g_motd Welcome  back\r\n"
         "g_gametype \"It's \"great\"\r\n");
    EXPECT_EQ(received(), (Strings{"setadmindvar sv_maxPing \"250\"", "setadmindvar g_motd \"Welcome  back\""}));
    EXPECT_EQ(simValue("sv_maxPing"), "250");
    EXPECT_EQ(simValue("g_motd"), "Welcome  back");
    ASSERT_EQ(alerts.shown.size(), 2u);
    EXPECT_EQ(alerts.shown[0].text.rfind("Line 3: 'g_gametype' returned an error: ", 0), 0u) << alerts.shown[0].text;
    EXPECT_EQ(alerts.shown[1].text, "2 of 3 settings set; 1 failed.");
}

TEST_F(ConfigLoaderSimTest, CancelAfterTheFirstSetting)
{
    view.onProgress = [this](double) { loader.cancelLoad(); };
    load(kFile);
    EXPECT_EQ(received(), Strings{"setadmindvar g_motd \"Welcome back\""});
    EXPECT_EQ(alerts.titles(), Strings{"Configuration Load Stopped"});
    EXPECT_EQ(view.eventsStartingWith("progress"), Strings{"progress 0"});
    EXPECT_EQ(view.events.back(), "close");
    EXPECT_EQ(simValue("sv_maxPing"), "0");
}

} // namespace
} // namespace vx::test
