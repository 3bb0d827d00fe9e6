// The simulator on the wire: datagram layout, limits, refusals and faults,
// with the server running in-process on a thread.
#include "SimFleet.h"
#include "SimThread.h"
#include "UdpProbe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <thread>

namespace vx {
namespace {

using test::UdpProbe;

// Four 0xFF bytes, 0x01, "print" and a newline: 4 + 1 + 5 + 1 = 11 bytes, the same 11 that
// UdpProbe::payload() skips.
const std::string kPrint("\xFF\xFF\xFF\xFF\x01print\n", 11);

SimConfig noRateLimit()
{
    SimConfig config;
    config.rateLimit = false;
    return config;
}

// 1,168 is the 11-byte header, 1,156 bytes of text at most and a closing NUL. The checks on pairs
// of pieces rely on the datagrams arriving in order.
TEST(SimWire, EveryDatagramIs1168BytesAndPiecesAre1156)
{
    // Many flushes, sent as one burst that still fits a default receive
    // buffer (about 90 datagrams), so none is lost however late we read.
    SimState state = SimState::makeDefault("pw");
    state.addExtraDvars(1000);
    const std::size_t total = state.dvars().size();
    SimThread sim(noRateLimit(), std::move(state));
    ASSERT_TRUE(sim.ok()) << sim.error();
    UdpProbe probe;
    probe.sendCommand(sim.port(), "pw", "dvardump");
    const auto datagrams = probe.receive();
    ASSERT_GE(datagrams.size(), 40u);
    ASSERT_LE(datagrams.size(), 70u);
    std::vector<std::size_t> lengths;
    for (const auto &datagram : datagrams) {
        ASSERT_EQ(datagram.bytes.size(), 1168u);
        EXPECT_EQ(datagram.bytes.substr(0, 11), kPrint);
        EXPECT_EQ(datagram.fromPort, sim.port());
        lengths.push_back(UdpProbe::payload(datagram.bytes).size());
    }
    // Full buffers of 2,031 bytes or less go out as 1,156 and the remainder;
    // only the final flush may be short.
    for (std::size_t i = 0; i + 2 < lengths.size(); i += 2) {
        EXPECT_EQ(lengths[i], 1156u) << i;
        EXPECT_LE(lengths[i] + lengths[i + 1], 2031u) << i;
        // A flush therefore holds 1,952 to 2,031 bytes, and with 1,156 in the first piece the
        // second has 796 to 875. The 80 is the room allowed for the line that did not fit.
        EXPECT_GT(lengths[i] + lengths[i + 1], 2031u - 80u) << "a flush only when the next line does not fit";
    }
    const std::string text = UdpProbe::text(datagrams);
    EXPECT_EQ(text.rfind("=============================== DVAR DUMP", 0), 0u);
    EXPECT_NE(text.find("      sim_extra_01000 \"generated value 1000\"\n"), std::string::npos);
    // The dump holds one line per dvar and five more. A lost datagram takes its newlines with it,
    // so this count finds a gap that the checks on start and end would miss.
    const auto lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
    EXPECT_EQ(lines, total + 5) << "no datagram lost on the way";
    EXPECT_NE(text.find("\n" + std::to_string(total) + " total dvars\n"), std::string::npos);
    EXPECT_TRUE(text.ends_with("=============================== END DVAR DUMP =====================================\n"));
    // The short last piece leaves older bytes after its NUL.
    const std::string &last = datagrams.back().bytes;
    // The search starts one byte past the last NUL and fails if the rest is all zeros. It also
    // needs a short last piece: with 1,156 bytes of text it would start at 1,168, the end of the
    // string.
    EXPECT_NE(last.find_first_not_of('\0', 11 + lengths.back() + 1), std::string::npos);
}

// A command without output is still answered: header, then NUL as the twelfth byte. An empty
// answer thus differs from a lost one.
TEST(SimWire, SilentCommandStillGetsOneDatagram)
{
    SimThread sim(noRateLimit(), SimState::makeDefault("pw"));
    UdpProbe probe;
    probe.sendCommand(sim.port(), "pw", "say \"hello\"");
    const auto datagrams = probe.receive();
    ASSERT_EQ(datagrams.size(), 1u);
    EXPECT_EQ(datagrams[0].bytes.substr(0, 12), kPrint + std::string(1, '\0'));
    EXPECT_EQ(sim.server().transcriptLines(), std::vector<std::string>{"say \"hello\""});
}

TEST(SimWire, RequestSpacingDropsAndIsLogged)
{
    SimThread sim(SimConfig{}, SimState::makeDefault("pw"));
    UdpProbe probe;
    probe.sendCommand(sim.port(), "pw", "sv_fps");
    probe.sendCommand(sim.port(), "pw", "g_gametype");
    const auto first = UdpProbe::text(probe.receive());
    EXPECT_EQ(first.rfind("\"sv_fps\"", 0), 0u);
    EXPECT_EQ(first.find("g_gametype"), std::string::npos);
    // Together with the 150 ms of silence that receive() has waited, this passes the 500 ms
    // spacing, so the next request fails on its password alone.
    std::this_thread::sleep_for(std::chrono::milliseconds(520));
    probe.sendCommand(sim.port(), "wrong", "g_gametype");
    EXPECT_EQ(UdpProbe::text(probe.receive()), "Invalid password.\n");
    EXPECT_EQ(sim.server().transcriptLines(),
              (std::vector<std::string>{"sv_fps", "#dropped rate-limit: g_gametype", "#refused: g_gametype"}));
    EXPECT_EQ(sim.server().droppedRequests(), std::vector<std::string>{"#dropped rate-limit: g_gametype"});
}

// Servers of one process share nothing: each has its own request spacing
// (three requests at once are all answered), its own name and its own
// players (a kick on one leaves the others full).
TEST(SimWire, AFleetsServersAnswerIndependently)
{
    SimFleet fleet(SimConfig{}, SimState::makeDefault("pw"), 3);
    std::string error;
    ASSERT_TRUE(fleet.start(error)) << error;
    ASSERT_EQ(fleet.size(), 3u);
    EXPECT_NE(fleet.port(0), fleet.port(1));

    UdpProbe probe;
    for (std::size_t k = 0; k < fleet.size(); ++k)
        probe.sendCommand(fleet.port(k), "pw", "sv_hostname");
    // The replies of all three servers queue on the probe's one socket, so they are sorted by
    // source port. A silent server leaves an empty string here.
    std::map<std::uint16_t, std::string> replies;
    for (const auto &datagram : probe.receive())
        replies[datagram.fromPort] += UdpProbe::payload(datagram.bytes);
    for (std::size_t k = 0; k < fleet.size(); ++k)
        EXPECT_EQ(replies[fleet.port(k)].rfind("\"sv_hostname\" is: \"^5Vantorelix ^7Simulated ^3TDM ^7#" +
                                                   std::to_string(k + 1) + "^7\"",
                                               0),
                  0u)
            << replies[fleet.port(k)];

    // Without this pause the kick would fall within server 1's 500 ms spacing and be dropped.
    std::this_thread::sleep_for(std::chrono::milliseconds(520));
    probe.sendCommand(fleet.port(1), "pw", "clientkick 11");
    probe.receive();
    const auto players = [&](std::size_t k) {
        std::size_t count = 0;
        fleet.server(k).inspect([&](const SimState &state) { count = state.players().size(); });
        return count;
    };
    EXPECT_EQ(players(1) + 1, players(0));
    EXPECT_EQ(players(2), players(0));
    EXPECT_EQ(fleet.server(0).transcriptLines(), std::vector<std::string>{"sv_hostname"});
    EXPECT_EQ(fleet.server(1).transcriptLines(), (std::vector<std::string>{"sv_hostname", "clientkick 11"}));
}

// A port already taken fails the start, naming it, and then no server runs.
TEST(SimWire, AFleetOnATakenPortDoesNotStart)
{
    // Has to outlive the fleet's attempt to start, because it keeps the port occupied.
    SimThread taken(SimConfig{}, SimState::makeDefault("pw"));
    ASSERT_TRUE(taken.ok());
    SimConfig config;
    config.port = taken.port();
    SimFleet clash(config, SimState::makeDefault("pw"), 2);
    std::string error;
    EXPECT_FALSE(clash.start(error));
    EXPECT_NE(error.find(std::to_string(taken.port())), std::string::npos) << error;
}

// Unlike those of sendCommand(), these requests end without a NUL. The spacing is off, since a
// request dropped for coming too soon would look just like one dropped for its size.
TEST(SimWire, RefusalsAndLimits)
{
    SimState noPassword = SimState::makeDefault("");
    SimThread open(noRateLimit(), std::move(noPassword));
    SimThread sim(noRateLimit(), SimState::makeDefault("Secret"));
    UdpProbe probe;
    const auto reply = [&](std::uint16_t port, const std::string &raw) {
        probe.sendRaw(port, raw);
        return probe.receive(100);
    };
    const std::string header("\xFF\xFF\xFF\xFF\x00", 5);
    EXPECT_EQ(UdpProbe::text(reply(sim.port(), header + "secret sv_fps")), "Invalid password.\n");
    EXPECT_EQ(UdpProbe::text(reply(sim.port(), header + " sv_hostname")),
              "You must log in with 'rcon login <password>' before using 'rcon'.\n");
    EXPECT_EQ(UdpProbe::text(reply(open.port(), header + "any sv_fps")),
              "The server must set 'rcon_password' for clients to use 'rcon'.\n");
    EXPECT_TRUE(reply(sim.port(), header + "Secret ").empty()) << "12 bytes are dropped";
    // The reply shows the percent sign as a dot and stops before the newline: the sv_fps behind it
    // is neither named nor answered.
    EXPECT_EQ(UdpProbe::text(reply(sim.port(), header + "Secret g_%s\nsv_fps")), "Unknown command \"g_.s\"\n");

    // 13 bytes and 1,011 spaces make 1,024, not counting the header. One space less, 1,023, and
    // the command runs.
    const std::string padded = "Secret sv_fps" + std::string(1011, ' '); // a line of exactly 1,024 bytes
    const auto tooLong = reply(sim.port(), header + padded);
    ASSERT_EQ(tooLong.size(), 1u);
    EXPECT_EQ(UdpProbe::text(tooLong), "") << "read, answered, never executed";
    const auto justFits = reply(sim.port(), header + padded.substr(0, 1023));
    EXPECT_EQ(UdpProbe::text(justFits).rfind("\"sv_fps\"", 0), 0u);
    // These sizes include the header: 5 + 1,259 = 1,264 gets no reply, while 5 + 1,258 = 1,263
    // still gets one.
    EXPECT_TRUE(reply(sim.port(), header + std::string(1259, 'x')).empty()) << "1,264 bytes are dropped";
    EXPECT_EQ(reply(sim.port(), header + std::string(1258, 'x')).size(), 1u);
}

// Each block runs its own simulator, but all share one probe, so a block must read its replies
// before the next begins. The flood has to stay last because it leaves datagrams unread.
TEST(SimWire, Faults)
{
    UdpProbe probe;
    {
        SimConfig config = noRateLimit();
        config.faults.ignoreFirst = 2;
        SimThread sim(config, SimState::makeDefault("pw"));
        for (int i = 0; i < 2; ++i) {
            probe.sendCommand(sim.port(), "pw", "sv_fps");
            EXPECT_TRUE(probe.receive(100).empty());
        }
        probe.sendCommand(sim.port(), "pw", "sv_fps");
        EXPECT_EQ(probe.receive(100).size(), 1u);
        EXPECT_EQ(sim.server().transcriptLines(),
                  (std::vector<std::string>{"#dropped ignored: sv_fps", "#dropped ignored: sv_fps", "sv_fps"}));
    }
    {
        SimConfig config = noRateLimit();
        // One request brings four datagrams: the stray at index 0, the bad header and the empty
        // one at the indexes set here, 1 and 2, and the good reply at 3.
        config.faults.strayReply = true;
        config.faults.zeroDatagramAt = 2;
        config.faults.badHeaderAt = 1;
        SimThread sim(config, SimState::makeDefault("pw"));
        probe.sendCommand(sim.port(), "pw", "sv_fps");
        const auto datagrams = probe.receive();
        ASSERT_EQ(datagrams.size(), 4u);
        EXPECT_NE(datagrams[0].fromPort, sim.port()) << "the stray reply comes first, from another port";
        EXPECT_EQ(datagrams[1].bytes.substr(0, 4), "\xFF\xFF\xFF\xFE");
        // An empty UDP datagram makes recvfrom return 0, which receive() keeps as a datagram.
        EXPECT_EQ(datagrams[2].bytes.size(), 0u);
        EXPECT_EQ(UdpProbe::payload(datagrams[3].bytes).rfind("\"sv_fps\"", 0), 0u);
    }
    {
        SimConfig config = noRateLimit();
        // The password sent is the right one. The reply is shorter than the 11 bytes payload()
        // needs, so the raw bytes are compared.
        config.faults.refusePassword = true;
        SimThread sim(config, SimState::makeDefault("pw"));
        probe.sendCommand(sim.port(), "pw", "sv_fps");
        const auto datagrams = probe.receive(100);
        ASSERT_EQ(datagrams.size(), 1u);
        EXPECT_EQ(datagrams[0].bytes, std::string("\xFF\xFF\xFF\xFF\x0A", 5));
    }
    {
        SimConfig config = noRateLimit();
        config.faults.delayMs = 300;
        SimThread sim(config, SimState::makeDefault("pw"));
        probe.sendCommand(sim.port(), "pw", "sv_fps");
        // This wait ends at about 150 ms. The next one allows 400 ms more, so a reply sent at 300
        // ms falls inside it.
        EXPECT_TRUE(probe.receive(150).empty()) << "nothing before the delay";
        EXPECT_EQ(probe.receive(400).size(), 1u);
    }
    {
        SimConfig config = noRateLimit();
        config.faults.flood = true;
        SimThread sim(config, SimState::makeDefault("pw"));
        probe.sendCommand(sim.port(), "pw", "sv_fps");
        // The cap ends this read; waiting for silence would go on to the default limit of 100,000
        // datagrams.
        EXPECT_EQ(probe.receive(200, 500).size(), 500u) << "the datagrams keep coming";
    }
}

// A map load holds the server: the reply leaves after it, and requests that
// arrived meanwhile are read afterwards under the usual spacing, so a resend
// of the map command runs as a second load.
TEST(SimWire, AMapLoadHoldsTheServer)
{
    using Strings = std::vector<std::string>;
    using std::chrono::milliseconds;
    const auto mapname = [](SimThread &sim) {
        std::string value;
        sim.server().inspect([&](const SimState &state) { value = state.value("mapname"); });
        return value;
    };
    SimConfig config;
    config.mapLoadMs = 800;
    {
        SimThread sim(config, SimState::makeDefault("pw"));
        UdpProbe probe;
        probe.sendCommand(sim.port(), "pw", "map_rotate");
        std::this_thread::sleep_for(milliseconds(550));
        probe.sendCommand(sim.port(), "pw", "map_rotate"); // a resend, 550 ms later
        // Counted from the first request: the resend leaves at 550 ms, this wait ends near 700,
        // and the load ends near 800. Then the resend is read and loads until about 1,600.
        EXPECT_TRUE(probe.receive(150).empty()) << "nothing during the load";
        EXPECT_EQ(probe.receive(1000, 1).size(), 1u) << "the first reply, after its load";
        EXPECT_EQ(probe.receive(1200, 1).size(), 1u) << "the resend's reply, after a second load";
        EXPECT_EQ(sim.server().transcriptLines(), (Strings{"map_rotate", "map_rotate"}));
        EXPECT_EQ(mapname(sim), "mp_cracked") << "rotated twice";
    }
    {
        SimThread sim(config, SimState::makeDefault("pw"));
        UdpProbe probe;
        // Upper case starts a load too, and the transcript keeps the spelling as sent.
        probe.sendCommand(sim.port(), "pw", "MAP_RESTART");
        std::this_thread::sleep_for(milliseconds(200));
        // Sent 200 ms after the map command, yet answered: the spacing counts from when a request
        // is read, here after the 800 ms load. g_gametype is read right behind it and dropped.
        probe.sendCommand(sim.port(), "pw", "sv_fps");
        probe.sendCommand(sim.port(), "pw", "g_gametype");
        EXPECT_EQ(probe.receive(1500).size(), 2u);
        EXPECT_EQ(sim.server().transcriptLines(),
                  (Strings{"MAP_RESTART", "sv_fps", "#dropped rate-limit: g_gametype"}));
    }
}

} // namespace
} // namespace vx
