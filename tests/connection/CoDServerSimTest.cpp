// The handshake and the console over real UDP against the simulated server,
// with the engine's 500 ms request spacing switched on.
#include "fakes/SimConnectionTest.h"

#include <gtest/gtest.h>

namespace vx::test {
namespace {

constexpr const char *kPassword = "simsecret";

class CoDServerSimTest : public SimConnectionTest {
protected:
    // Starts the simulator with the state as `adjust` leaves it, then connects.
    template <typename Adjust>
    void connect(Adjust adjust, const std::string &password = kPassword)
    {
        startServer(kPassword, adjust);
        SimConnectionTest::connect(password);
    }
};

// Empty values in the dump are values: nothing is asked again.
TEST_F(CoDServerSimTest, UnrankedServerConnectsWithTheDumpAlone)
{
    connect([](SimState &) {});
    EXPECT_TRUE(alerts.shown.empty());
    EXPECT_TRUE(server.isConnected());
    EXPECT_FALSE(server.isRanked());
    EXPECT_FALSE(server.playlistsActive());
    EXPECT_TRUE(tabs.has(MainTab::Maps));
    EXPECT_FALSE(tabs.has(MainTab::Playlists));
    EXPECT_EQ(transcript(), (std::vector<std::string>{"dvardump"}));
    const auto dvars = server.dvarList();
    EXPECT_EQ(dvars.at("rcon_password"), kPassword);
    EXPECT_EQ(dvars.at("sv_hostname"), "^5Vantorelix ^7Simulated ^3TDM"); // as the server holds it
    EXPECT_EQ(dvars.at("playlist_excludeMap"), "");
}

TEST_F(CoDServerSimTest, RankedServerWithPlaylists)
{
    connect([](SimState &state) {
        state.setRanked(true);
        state.setPlaylistsEnabled(true);
    });
    EXPECT_TRUE(alerts.shown.empty());
    EXPECT_TRUE(server.isRanked());
    EXPECT_TRUE(server.playlistsActive());
    EXPECT_EQ(tabs.shown, CoDServer::rankedTabItems());
    EXPECT_EQ(hooks.loadedRanked, std::vector<bool>{true});
    expectNothingDropped();
}

TEST_F(CoDServerSimTest, UnrankedPlaylistServerThenConsoleAndSet)
{
    connect([](SimState &state) { state.setPlaylistsEnabled(true); });
    EXPECT_TRUE(server.playlistsActive());
    EXPECT_TRUE(tabs.has(MainTab::Playlists));
    EXPECT_FALSE(tabs.has(MainTab::Maps));

    console.input = "sv_maxclients";
    consoleController.consoleInputDidChange();
    EXPECT_NE(console.output.find("] sv_maxclients\n\"sv_maxclients\" is:"), std::string::npos) << console.output;

    EXPECT_TRUE(server.setDvar("sv_hostname", "\"Renamed Server\"").ok());
    sim->server().inspect([](const SimState &state) { EXPECT_EQ(state.value("sv_hostname"), "Renamed Server"); });
    EXPECT_EQ(server.dvarList().at("sv_hostname"), "\"Renamed Server\"");
    expectNothingDropped();
}

// What the engine refuses comes back marked, and a set that would run further
// commands never reaches it.
TEST_F(CoDServerSimTest, RefusalsAreMarkedAndAnInjectedSetNeverGoesOut)
{
    connect([](SimState &state) { state.findDvar("sv_mapRotation")->writeProtected = true; });
    const RConReply locked = server.setDvar("sv_mapRotation", "gametype tdm map mp_array");
    EXPECT_TRUE(locked.refused);
    EXPECT_EQ(locked.text, "sv_mapRotation is write protected.\n");
    const RConReply kick = server.sendCommand("clientkick 15");
    EXPECT_TRUE(kick.refused);

    const std::size_t received = requests().size();
    EXPECT_FALSE(server.setDvar("sv_hostname", "Lobby\"; clientkick 1; clientkick 2; \"x").ok());
    EXPECT_EQ(requests().size(), received);
    sim->server().inspect([](const SimState &state) {
        EXPECT_EQ(state.players().count(1) + state.players().count(2), 2u); // both still playing
    });

    // The engine takes the password's name in any case; the connection follows it.
    EXPECT_TRUE(server.setDvar("RCON_PASSWORD", "n3w").ok());
    EXPECT_TRUE(server.sendCommand("status").ok());
    EXPECT_EQ(console.output.find("n3w"), std::string::npos);
    expectNothingDropped();
}

TEST_F(CoDServerSimTest, MissingRequiredDvarIsReported)
{
    connect([](SimState &state) { state.removeDvar("playlist_excludeGametype"); });
    EXPECT_EQ(alerts.titles(), (std::vector<std::string>{"Unknown dvar", "Server Communication Error"}));
    EXPECT_EQ(alerts.shown[0].text, "The dvar 'playlist_excludeGametype' was not recognized by the server");
    EXPECT_TRUE(server.isConnected());
    EXPECT_TRUE(tabs.shown.empty());
}

TEST_F(CoDServerSimTest, WrongPasswordIsACommandSendError)
{
    connect([](SimState &) {}, "wrong");
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_EQ(alerts.shown[0].title, "Command Send Error");
    EXPECT_EQ(alerts.shown[0].text, "Invalid Password.");
    EXPECT_FALSE(server.isConnected());
}

// The cache keeps the password's colour codes, but the dump turns an escape
// into a line feed; commands must go on with the password as typed.
TEST_F(CoDServerSimTest, PasswordWithColourCodesOrABackslashN)
{
    const std::pair<std::string, std::string> cases[] = {{"pa^1ss", "pa^1ss"}, {"back\\nslash", "back\nslash"}};
    for (const auto &[password, cached] : cases) {
        connect([&](SimState &state) { state.setValue("rcon_password", password); }, password);
        EXPECT_TRUE(alerts.shown.empty()) << password;
        ASSERT_TRUE(server.isConnected()) << password;
        EXPECT_EQ(server.dvarValue("rcon_password"), cached);

        const RConReply status = server.sendCommand("status");
        EXPECT_TRUE(status.ok()) << password << ": " << status.text;
        EXPECT_TRUE(server.setDvar("rcon_password", "n^2ew").ok());
        EXPECT_TRUE(server.sendCommand("status").ok()) << password;
        sim->server().inspect([](const SimState &state) { EXPECT_EQ(state.value("rcon_password"), "n^2ew"); });
        expectNothingDropped();
    }
}

// A text setting's colours survive an edit: the cache holds what the server
// holds, from the dump and from a query alike, and an edit starts from it.
TEST_F(CoDServerSimTest, AnEditedValueKeepsItsColourCodes)
{
    connect([](SimState &state) { state.setValue("sv_hostname", "^1Reference ^7Server"); });
    ASSERT_TRUE(server.isConnected());
    EXPECT_EQ(server.dvarValue("sv_hostname"), "^1Reference ^7Server");
    EXPECT_TRUE(server.setDvar("sv_hostname", server.dvarValue("sv_hostname").value_or("") + " X").ok());
    sim->server().inspect(
        [](const SimState &state) { EXPECT_EQ(state.value("sv_hostname"), "^1Reference ^7Server X"); });
    server.updateDvarFromServer("sv_hostname");
    EXPECT_EQ(server.dvarValue("sv_hostname"), "^1Reference ^7Server X");
    // The console echoes what was sent and shows replies as plain text.
    EXPECT_NE(console.output.find("] setadmindvar sv_hostname \"^1Reference ^7Server X\"\n"), std::string::npos);
}

// A server that answers in 0.8 s, after its 500 ms spacing has ended:
// every command that changes something runs once.
TEST_F(CoDServerSimTest, ASlowServerRunsEachCommandOnce)
{
    SimConfig config;
    config.faults.delayMs = 800;
    startServer(kPassword, {}, {}, config);
    SimConnectionTest::connect(kPassword);
    ASSERT_TRUE(server.isConnected());
    const std::size_t handshake = transcript().size();

    const Strings commands = {"say hello", "tell 11 hi", "clientkick 11", "banclient 12"};
    for (const auto &command : commands)
        EXPECT_TRUE(server.sendCommand(command).ok()) << command;
    EXPECT_TRUE(server.setDvar("g_motd", "welcome").ok());
    EXPECT_TRUE(server.sendCommand("kick all").ok());
    EXPECT_EQ(transcriptAfter(handshake), (Strings{"say hello", "tell 11 hi", "clientkick 11", "banclient 12",
                                                   "setadmindvar g_motd \"welcome\"", "kick all"}));
    // Not checked: that nothing was dropped. A read's resend leaves 500 ms
    // after its first transmission, and the server may drop it when it read
    // that one a little late; a read runs once or twice, either is harmless.
}

// A connection without a window: one packed read checks the password and
// tells the server's kind; no participant runs and no alert is shown.
TEST_F(CoDServerSimTest, AttachReadsOnceThenCommandsGoOut)
{
    startServer(kPassword, [](SimState &state) {
        state.setRanked(true);
        state.setPlaylistsEnabled(true);
    });
    const RConReply attached = server.attach("127.0.0.1", sim->port(), kPassword);
    EXPECT_TRUE(attached.ok()) << attached.text;
    EXPECT_TRUE(server.isConnected());
    EXPECT_TRUE(server.isRanked());
    EXPECT_TRUE(server.playlistsActive());
    EXPECT_EQ(server.dvarValue("rcon_password"), kPassword);
    EXPECT_EQ(transcript().size(), 1u) << "the four reads share one request";
    EXPECT_TRUE(hooks.loadedRanked.empty());
    EXPECT_TRUE(alerts.shown.empty());

    EXPECT_TRUE(server.sendCommand("say hello").ok());
    EXPECT_TRUE(server.setDvar("g_motd", "welcome").ok());
    EXPECT_EQ(transcriptAfter(1), (Strings{"say hello", "setadmindvar g_motd \"welcome\""}));
    expectNothingDropped();
}

TEST_F(CoDServerSimTest, AttachWithAWrongPasswordOrToASilentServerLeavesItClosed)
{
    startServer(kPassword);
    RConReply refused = server.attach("127.0.0.1", sim->port(), "wrong");
    EXPECT_EQ(refused.code, RConResultInvalidPassword);
    EXPECT_FALSE(server.isConnected());
    EXPECT_EQ(server.sendCommand("say hello").text, CoDServer::kNotConnectedText);

    // A server that answered before and then a wrong one: nothing of the first stays.
    ASSERT_TRUE(server.attach("127.0.0.1", sim->port(), kPassword).ok());
    const std::uint16_t port = sim->port();
    sim.reset();
    const RConReply silent = server.attach("127.0.0.1", port, kPassword);
    EXPECT_FALSE(silent.ok());
    EXPECT_FALSE(server.isConnected());
    EXPECT_FALSE(server.dvarValue("rcon_password"));
    EXPECT_FALSE(server.isAnswering());
    EXPECT_TRUE(alerts.shown.empty());
}

} // namespace
} // namespace vx::test
