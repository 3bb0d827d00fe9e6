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

TEST_F(CoDServerSimTest, UnrankedServerAsksOnlyForTheEmptyRequiredDvars)
{
    connect([](SimState &) {});
    EXPECT_TRUE(alerts.shown.empty());
    EXPECT_TRUE(server.isConnected());
    EXPECT_FALSE(server.isRanked());
    EXPECT_FALSE(server.playlistsActive());
    EXPECT_TRUE(tabs.has(MainTab::Maps));
    EXPECT_FALSE(tabs.has(MainTab::Playlists));
    EXPECT_EQ(transcript(), (std::vector<std::string>{"dvardump", "playlist_excludeMap", "playlist_excludeGametype",
                                                      "playlist_excludeGametypeMap"}));
    const auto dvars = server.dvarList();
    EXPECT_EQ(dvars.at("rcon_password"), kPassword);
    EXPECT_EQ(dvars.at("sv_hostname"), "Vantorelix Simulated TDM"); // colour codes gone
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

// The dump shows the password freed of colour codes and escapes; commands
// must go on with the password as typed.
TEST_F(CoDServerSimTest, PasswordWithColourCodesOrABackslashN)
{
    for (const std::string password : {"pa^1ss", "back\\nslash"}) {
        connect([&](SimState &state) { state.setValue("rcon_password", password); }, password);
        EXPECT_TRUE(alerts.shown.empty()) << password;
        ASSERT_TRUE(server.isConnected()) << password;
        EXPECT_NE(server.dvarValue("rcon_password"), password);

        const RConReply status = server.sendCommand("status");
        EXPECT_TRUE(status.ok()) << password << ": " << status.text;
        EXPECT_TRUE(server.setDvar("rcon_password", "n^2ew").ok());
        EXPECT_TRUE(server.sendCommand("status").ok()) << password;
        sim->server().inspect([](const SimState &state) { EXPECT_EQ(state.value("rcon_password"), "n^2ew"); });
        expectNothingDropped();
    }
}

} // namespace
} // namespace vx::test
