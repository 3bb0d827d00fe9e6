// The exchange against the simulated server on a thread, over loopback, with
// the server's 500 ms request spacing on: late replies, map loads, lost
// replies, and one server's exchanges from two threads.
#include "transport/ExchangeQueue.h"
#include "transport/RCon.h"

#include "SimThread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

namespace vx {
namespace {

using namespace std::chrono_literals;
using Strings = std::vector<std::string>;

constexpr const char *kPassword = "pw";

std::unique_ptr<SimThread> startSim(SimConfig config)
{
    auto sim = std::make_unique<SimThread>(std::move(config), SimState::makeDefault(kPassword));
    EXPECT_TRUE(sim->ok()) << sim->error();
    return sim;
}

SimConfig withMapLoad(int ms)
{
    SimConfig config;
    config.mapLoadMs = ms;
    return config;
}

std::size_t occurrences(const std::string &text, const std::string &piece)
{
    std::size_t count = 0;
    for (std::size_t pos = text.find(piece); pos != std::string::npos; pos = text.find(piece, pos + 1))
        ++count;
    return count;
}

std::string simValue(SimThread &sim, const std::string &dvar)
{
    std::string value;
    sim.server().inspect([&](const SimState &state) { value = state.value(dvar); });
    return value;
}

// A server slower than the first timeout answers the first transmission
// while the exchange already waits on the second; it answers that one too.
// The first reply is taken whole and the second never joins it.
TEST(RConSim, ASlowServersRepliesAreNeverJoined)
{
    auto plain = startSim({});
    const RConReply expected = RCon::sendTo("127.0.0.1", plain->port(), kPassword, "teamstatus");
    ASSERT_TRUE(expected.ok());

    SimConfig slow;
    slow.faults.delayMs = 1000;
    // The resend leaves 500 ms after the first transmission; without the
    // spacing the server surely runs it, so a second reply surely comes.
    slow.rateLimit = false;
    auto sim = startSim(slow);
    const RConReply reply = RCon::sendTo("127.0.0.1", sim->port(), kPassword, "teamstatus");
    EXPECT_EQ(reply.code, RConResultSuccess);
    EXPECT_EQ(reply.text, expected.text);
    EXPECT_EQ(occurrences(reply.text, "map: "), 1u);
    EXPECT_EQ(sim->server().transcriptLines(), (Strings{"teamstatus", "teamstatus"}))
        << "the resend went out and was answered too";
}

// One press of a map command changes the map once, however long the load:
// the request is sent once, so no resend queues up behind the load.
TEST(RConSim, AMapCommandRunsOnceDuringALoad)
{
    auto sim = startSim(withMapLoad(1200));
    const struct {
        std::string command;
        std::string mapAfter;
    } presses[] = {
        {"map_rotate", "mp_array"}, // twice would give mp_cracked
        {"map mp_havoc", "mp_havoc"},
        {"map_restart", "mp_havoc"},
        {"fast_restart", "mp_havoc"},
    };
    Strings expectedTranscript;
    for (const auto &press : presses) {
        const auto start = std::chrono::steady_clock::now();
        const RConReply reply = RCon::sendTo("127.0.0.1", sim->port(), kPassword, press.command);
        EXPECT_EQ(reply.code, RConResultSuccess) << press.command << ": " << reply.text;
        EXPECT_GE(std::chrono::steady_clock::now() - start, 1200ms) << "the reply comes after the load";
        EXPECT_EQ(simValue(*sim, "mapname"), press.mapAfter) << press.command;
        expectedTranscript.push_back(press.command);
    }
    EXPECT_EQ(sim->server().transcriptLines(), expectedTranscript);
}

TEST(RConSim, AMapLoadLongerThanTheWaitSaysSo)
{
    auto sim = startSim(withMapLoad(1500));
    RConOptions options;
    options.mapCommandTimeout = 700ms;
    const RConReply reply = RCon::sendTo("127.0.0.1", sim->port(), kPassword, "say hi; MAP_ROTATE", options);
    EXPECT_EQ(reply.code, RConResultTimedOut);
    EXPECT_EQ(reply.text, "The server did not reply within 0.7 seconds; it may still be loading the map.");
    EXPECT_EQ(sim->server().transcriptLines(), Strings{"say hi; MAP_ROTATE"});
    EXPECT_EQ(simValue(*sim, "mapname"), "mp_array");
}

// Every other command keeps its resends: a lost reply to a query is
// answered on the next transmission.
TEST(RConSim, ALostReplyToAQueryIsStillResent)
{
    SimConfig config = withMapLoad(1200);
    config.faults.ignoreFirst = 1;
    auto sim = startSim(config);
    const RConReply reply = RCon::sendTo("127.0.0.1", sim->port(), kPassword, "g_gametype");
    EXPECT_EQ(reply.code, RConResultSuccess);
    EXPECT_EQ(reply.text.rfind("\"g_gametype\" is: \"tdm^7\"", 0), 0u) << reply.text;
    EXPECT_EQ(sim->server().transcriptLines(), (Strings{"#dropped ignored: g_gametype", "g_gametype"}));
}

// A change whose first transmission is lost is sent again after the long
// silence and runs once.
TEST(RConSim, ALostChangeArrivesOnce)
{
    SimConfig config;
    config.faults.ignoreFirst = 1;
    auto sim = startSim(config);
    EXPECT_TRUE(RCon::sendTo("127.0.0.1", sim->port(), kPassword, "say hello").ok());
    EXPECT_EQ(sim->server().transcriptLines(), (Strings{"#dropped ignored: say hello", "say hello"}));
}

// A worker's sets and the main thread's refreshes through one queue: none is
// dropped for the spacing, and each gets its own reply.
TEST(RConSim, InterleavedExchangesThroughTheQueueLoseNothing)
{
    auto sim = startSim({});
    const RConExchange exchange = queuedExchange(defaultExchange());
    const std::uint16_t port = sim->port();
    std::vector<RConReply> workerReplies;
    std::thread worker([&] {
        for (int i = 0; i < 3; ++i)
            workerReplies.push_back(
                exchange("127.0.0.1", port, kPassword, "setadmindvar sv_hostname \"worker " + std::to_string(i) + "\"",
                         ResendClass::Change));
    });
    std::vector<RConReply> mainReplies;
    for (int i = 0; i < 3; ++i)
        mainReplies.push_back(exchange("127.0.0.1", port, kPassword, "teamstatus", ResendClass::Read));
    worker.join();

    for (const auto &reply : workerReplies) {
        EXPECT_EQ(reply.code, RConResultSuccess);
        EXPECT_EQ(reply.text, "");
    }
    for (const auto &reply : mainReplies) {
        EXPECT_EQ(reply.code, RConResultSuccess);
        EXPECT_EQ(reply.text.rfind("map: mp_nuked\n", 0), 0u) << reply.text;
    }
    EXPECT_TRUE(sim->server().droppedRequests().empty());
    const Strings lines = sim->server().transcriptLines();
    EXPECT_EQ(lines.size(), 6u);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "teamstatus"), 3);
    EXPECT_EQ(simValue(*sim, "sv_hostname"), "worker 2");
}

} // namespace
} // namespace vx
