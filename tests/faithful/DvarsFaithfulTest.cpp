// The dvar cache filled from a dump and from queries as the engine prints them.
#include "FaithfulServer.h"

#include "base/TextUtils.h"
#include "tools/UdpProbe.h"

#include <map>

namespace vx::test {
namespace {

// Several hundred dvars (a dump of several datagrams), one with a change
// waiting for the next map, one left out of the dump.
constexpr const char *kServer = "dvar sv_maxclients int 18 min=1 max=32 latchedvalue=12\n"
                                "dvar g_quoted string \"^3Quoted ^7text\"\n"
                                "hide g_log\n";

class DvarsFaithfulTest : public FaithfulServerTest {
protected:
    void SetUp() override
    {
        startServer(kServer);
        connect();
        ASSERT_TRUE(server.isConnected());
        ASSERT_TRUE(alerts.shown.empty());
    }
};

TEST_F(DvarsFaithfulTest, DumpFillsTheCacheExactly)
{
    // What the server holds, as the dump gives it: every listed dvar, an
    // empty value too, colour codes kept.
    std::map<std::string, std::string> expected;
    sim->server().inspect([&](const SimState &state) {
        for (const auto &[key, dvar] : state.dvars())
            if (!dvar.hidden)
                expected[dvar.name] = dvar.value;
    });
    EXPECT_EQ(server.dvarList(), expected);
    EXPECT_EQ(server.dvarList().at("sv_maxclients"), "18") << "the current value, not the latched one";
    EXPECT_EQ(transcript(), Strings{"dvardump"});

    // The fixture is what a real server sends: several fixed-length
    // datagrams, each short one carrying leftovers after its NUL.
    UdpProbe probe;
    probe.sendCommand(sim->port(), kFaithfulPassword, "dvardump");
    const auto datagrams = probe.receive();
    ASSERT_GE(datagrams.size(), 5u);
    std::size_t withLeftovers = 0;
    for (const auto &datagram : datagrams) {
        ASSERT_EQ(datagram.bytes.size(), 1168u);
        const std::size_t nul = datagram.bytes.find('\0', 11);
        if (nul + 1 < datagram.bytes.size() &&
            datagram.bytes.find_first_not_of('\0', nul + 1) != std::string::npos)
            ++withLeftovers;
    }
    EXPECT_GE(withLeftovers, datagrams.size() / 2);
    const std::string text = UdpProbe::text(datagrams);
    EXPECT_NE(text.find(" total dvars\n"), std::string::npos);
    EXPECT_NE(text.find("      sv_maxclients \"18\" -- latched \"12\"\n"), std::string::npos);
    expectNothingDropped();
}

TEST_F(DvarsFaithfulTest, LatchedQueryStoresNothing)
{
    server.updateDvarFromServer("sv_maxclients");
    EXPECT_EQ(transcript().back(), "sv_maxclients");
    EXPECT_EQ(server.dvarList().count("sv_maxclients"), 0u);
    EXPECT_TRUE(alerts.shown.empty());

    server.updateDvarFromServer("g_quoted"); // no latched line: stored
    // As the dump holds it: the query's closing "^7" is the game's own.
    EXPECT_EQ(server.dvarList().at("g_quoted"), "^3Quoted ^7text");
    expectNothingDropped();
}

} // namespace
} // namespace vx::test
