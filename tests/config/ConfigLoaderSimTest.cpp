// The loader's worker against the simulated server over real UDP: as many
// settings in one request as fit, what arrives read from the server's
// transcript (one line per request).
#include "config/ConfigLoader.h"

#include "ConfigLoaderFakes.h"
#include "config/ConfigFileParser.h"
#include "fakes/SimConnectionTest.h"

#include <gtest/gtest.h>

#include <future>
#include <map>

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
    // One request; the read at its end shows that the server ran every command.
    EXPECT_EQ(received(), (Strings{"setadmindvar g_motd \"Welcome back\";setadmindvar sv_nosuchdvar \"1\";"
                                   "setadmindvar sv_maxPing \"250\";sv_hostname"}));
    EXPECT_TRUE(sim->server().droppedRequests().empty());
    ASSERT_EQ(alerts.shown.size(), 2u);
    EXPECT_EQ(alerts.shown[0].title, "Remote Command Failure");
    EXPECT_EQ(alerts.shown[0].text,
              "Line 5: 'sv_nosuchdvar' returned an error: setadmindvar failed: dvar 'sv_nosuchdvar' not found.\n");
    EXPECT_EQ(alerts.shown[1].text, "2 of 3 settings set; 1 refused by the server.");
    EXPECT_EQ(view.eventsStartingWith("max"), Strings{"max 3"});
    EXPECT_EQ(view.eventsStartingWith("progress"), Strings{"progress 2"});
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
    EXPECT_EQ(received(), Strings{"setadmindvar sv_maxPing \"250\";setadmindvar g_motd \"Welcome  back\";sv_hostname"});
    EXPECT_EQ(simValue("sv_maxPing"), "250");
    EXPECT_EQ(simValue("g_motd"), "Welcome  back");
    ASSERT_EQ(alerts.shown.size(), 2u);
    EXPECT_EQ(alerts.shown[0].text.rfind("Line 3: 'g_gametype' returned an error: ", 0), 0u) << alerts.shown[0].text;
    EXPECT_EQ(alerts.shown[1].text, "2 of 3 settings set; 1 failed.");
}

TEST_F(ConfigLoaderSimTest, CancelAfterTheFirstRequest)
{
    view.onProgress = [this](double) { loader.cancelLoad(); };
    // Two of these values fit in one request, not three.
    const std::string value(400, 'v');
    load("g_motd \"" + value + "\"\nsv_hostname \"" + value + "\"\nsv_wwwBaseURL \"" + value +
         "\"\nsv_maxPing \"250\"\n");
    ASSERT_EQ(received().size(), 1u);
    EXPECT_EQ(received()[0].rfind("setadmindvar g_motd \"" + value + "\";setadmindvar sv_hostname ", 0), 0u);
    EXPECT_EQ(alerts.titles(), Strings{"Configuration Load Stopped"});
    EXPECT_EQ(view.eventsStartingWith("progress"), Strings{"progress 1"});
    EXPECT_EQ(view.events.back(), "close");
    EXPECT_EQ(simValue("g_motd"), value);
    EXPECT_EQ(simValue("sv_maxPing"), "0");
}

// Every kind of line the engine treats its own way: a value with a
// semicolon or a "%" inside its quotes, colour codes, a latched dvar, each of
// the set's refusals, a new password in the middle, long values so that the
// file takes several requests.
std::string mixedConfigText()
{
    std::string text = "// 'Server' Settings\n"
                       "sv_hostname \"^1Packed ^7Server\"\n"
                       "g_motd \"Welcome; have fun\"\n"
                       "g_log \"100% sure.log\"\n"
                       "sv_maxPing \"250\"\n"
                       "sv_minPing \"abc\"\n"
                       "sv_fps \"5000\"\n"
                       "sv_maxclients \"12\"\n"
                       "sv_cheats \"1\"\n"
                       "scr_xpscale \"2\"\n"
                       "sv_nosuchdvar \"1\"\n"
                       "sv_maxPing \"300\"\n"
                       "set g_password \"caf\xC3\xA9\"\n"
                       "rcon_password \"a-much-longer-password-than-before\"\n";
    for (int i = 1; i <= 8; ++i)
        text += formatText("sim_extra_%05d \"%@ %d\"\n", i, std::string(240, 'v'), i);
    text += "sv_kickBanTime \"600.5\"\n"
            "g_antilag \"0\"\n";
    return text;
}

std::map<std::string, std::string> simDvars(SimThread &sim)
{
    std::map<std::string, std::string> values;
    sim.server().inspect([&](const SimState &state) {
        for (const auto &[key, dvar] : state.dvars())
            values[dvar.name] = dvar.value + (dvar.latched ? " latched " + *dvar.latched : std::string());
    });
    values.erase("net_port"); // each simulator's own
    return values;
}

// The same file, one setting per request into one simulator and packed
// into another: the same values on both, and the same outcome for every
// line, reason and all.
TEST_F(ConfigLoaderSimTest, PackedSetsEveryValueAsOneByOneWould)
{
    const auto adjust = [](SimState &state) { state.addExtraDvars(8); };
    SimThread oneByOne(SimConfig{}, [&] {
        SimState state = SimState::makeDefault(kPassword);
        adjust(state);
        return state;
    }());
    ASSERT_TRUE(oneByOne.ok()) << oneByOne.error();
    sim = std::make_unique<SimThread>(SimConfig{}, [&] {
        SimState state = SimState::makeDefault(kPassword);
        adjust(state);
        return state;
    }());
    ASSERT_TRUE(sim->ok()) << sim->error();
    connect(kPassword);
    ASSERT_TRUE(server.isConnected());
    const std::size_t before = requests().size();

    const std::string text = mixedConfigText();
    // What the loader did before it packed: one set after another.
    auto baseline = std::async(std::launch::async, [&] {
        FakeAlerts quiet;
        ManualScheduler ownScheduler;
        CoDServer single(quiet, ownScheduler, serverExchange());
        single.connectToHost("127.0.0.1", std::to_string(oneByOne.port()), kPassword);
        std::vector<std::pair<bool, std::string>> outcomes;
        for (const ConfigSetting &setting : ConfigFileParser::parse(text)) {
            const RConReply reply = single.setDvar(setting.name, ConfigFileParser::valueToSend(setting));
            outcomes.emplace_back(reply.ok(), reply.ok() ? std::string() : stringByStrippingColorCodes(reply.text));
        }
        return outcomes;
    });
    std::vector<ConfigLoadResult> results;
    loader.setCompletionHook([&](const ConfigLoadResult &result) { results.push_back(result); });
    load(text);
    const auto outcomes = baseline.get();

    ASSERT_EQ(results.size(), 1u);
    std::vector<std::pair<bool, std::string>> packed;
    for (const ConfigLineReport &report : results[0].lines)
        if (report.outcome != ConfigLineOutcome::Skipped)
            packed.emplace_back(report.outcome == ConfigLineOutcome::Set, report.reason);
    EXPECT_EQ(packed, outcomes);
    EXPECT_EQ(results[0].refused, 4u) << "5000 fps, xpscale, cheats, the unknown one; abc is 0, in the domain";
    EXPECT_EQ(simDvars(*sim), simDvars(oneByOne));
    EXPECT_EQ(simDvars(*sim)["rcon_password"], "a-much-longer-password-than-before");
    EXPECT_EQ(simDvars(*sim)["g_log"], "100. sure.log");
    expectNothingDropped();
    EXPECT_EQ(oneByOne.server().droppedRequests(), Strings{});
    const std::size_t sent = requests().size() - before;
    // 22 settings one by one; packed, the first thirteen share a request,
    // the new password goes alone and the long values three to a request.
    EXPECT_LE(sent, 5u);
}

} // namespace
} // namespace vx::test
