// Connecting with the real catalogs to the simulated server: every dvar that
// the shipped files name is checked against the server, and only the unknown
// ones raise an alert.
#include "catalogs/CatalogConnectHooks.h"
#include "catalogs/CoDGametype.h"
#include "catalogs/CoDSettings.h"
#include "catalogs/CatalogData.h"
#include "fakes/SimConnectionTest.h"
#include "fakes/TempPaths.h"

#include <gtest/gtest.h>

namespace vx::test {
namespace {

constexpr const char *kPassword = "catalogs";

class CatalogsSimTest : public SimConnectionTest {
protected:
    // The catalogs read the real resources from the build folder. Adding the hooks to the server's
    // participants here, before any test connects, is what makes them take part in the connection.
    CatalogsSimTest()
        : paths(std::filesystem::path(VANTORELIX_BINARY_DIR) / "resources"),
          data(paths, alerts, [this] { quitRequested = true; }), gametypes(data), settings(data, server),
          catalogHooks(gametypes, settings)
    {
        server.participants().add(catalogHooks);
    }

    template <typename Adjust>
    void connect(Adjust adjust)
    {
        // The adjustment is handed over with the server's start, so the simulated state is changed
        // before the client connects. The base class must be named in the next call because this
        // template hides its connect.
        startServer(kPassword, adjust);
        SimConnectionTest::connect(kPassword);
    }

    // The order matters: the data is built on the paths, the two catalogs on the data, and the
    // hooks on the catalogs.
    TempPaths paths;
    bool quitRequested = false;
    CatalogData data;
    CoDGametype gametypes;
    CoDSettings settings;
    CatalogConnectHooks catalogHooks;
};

TEST_F(CatalogsSimTest, DefaultServerKnowsEveryShippedDvar)
{
    connect([](SimState &) {});
    // The streamed text is evaluated only when the check fails, and then the list has a first
    // entry to read.
    EXPECT_TRUE(alerts.shown.empty()) << alerts.shown.front().title << ": " << alerts.shown.front().text;
    EXPECT_FALSE(quitRequested);
    EXPECT_FALSE(gametypes.gametypeList().empty());
    EXPECT_FALSE(settings.sortedSettingsValues().empty());
    // Only the dvars whose value the dump left empty cost a query.
    for (const auto &request : requests()) {
        if (request == "dvardump")
            continue;
        // The copy keeps the iterator valid. A request passes if it is absent from the list or has
        // an empty value there.
        const auto cached = server.dvarList();
        const auto it = cached.find(request);
        EXPECT_TRUE(it == cached.end() || it->second.empty()) << request << " was in the dump yet queried";
    }
    // The settings of the gametypes the server does not play stay unset, unasked.
    EXPECT_EQ(server.dvarList().count("scr_dm_scorelimit"), 0u);
    // The gametype being played is the contrast: its score limit is in the list, so the absence of
    // the other one is no accident of the dump.
    EXPECT_EQ(server.dvarList().count("scr_tdm_scorelimit"), 1u);
}

TEST_F(CatalogsSimTest, SeveralUnknownDvarsComeInOneAlert)
{
    connect([](SimState &state) {
        // A failed assertion in here leaves only the lambda, so the test body still goes on to
        // connect.
        for (const char *name : {"scr_tdm_timelimit", "scr_tdm_scorelimit", "sv_maxclients", "scr_motd"})
            ASSERT_TRUE(state.removeDvar(name));
    });
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_EQ(alerts.shown[0].title, "Unknown dvar");
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test. The order of the names after it is left open.
    EXPECT_EQ(alerts.shown[0].text.rfind("4 dvars were not recognized by the server: '", 0), 0u)
        << alerts.shown[0].text;
    for (const char *name : {"'scr_tdm_timelimit'", "'scr_tdm_scorelimit'", "'sv_maxclients'", "'scr_motd'"})
        EXPECT_NE(alerts.shown[0].text.find(name), std::string::npos) << name;
    for (const char *name : {"scr_tdm_timelimit\n", "scr_tdm_scorelimit\n", "sv_maxclients\n", "scr_motd\n"})
        EXPECT_NE(alerts.shown[0].details.find(name), std::string::npos) << name;
    EXPECT_EQ(requests().front(), "dvardump");
    EXPECT_TRUE(server.isConnected());
}

TEST_F(CatalogsSimTest, UnknownDvarRaisesOneAlert)
{
    connect([](SimState &state) { ASSERT_TRUE(state.removeDvar("scr_tdm_timelimit")); });
    // A single unknown dvar gets its own wording, without a count.
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_EQ(alerts.shown[0].title, "Unknown dvar");
    EXPECT_EQ(alerts.shown[0].text, "The dvar 'scr_tdm_timelimit' was not recognized by the server");
    EXPECT_TRUE(server.isConnected());
}

TEST_F(CatalogsSimTest, RankedServerChecksNoGametypeDvar)
{
    connect([](SimState &state) {
        state.setRanked(true);
        state.removeDvar("scr_tdm_timelimit"); // a gametype setting: not checked on a ranked server
    });
    EXPECT_TRUE(alerts.shown.empty());
    EXPECT_TRUE(server.isRanked());
}

} // namespace
} // namespace vx::test
