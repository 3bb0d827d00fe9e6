#include "transport/ServerQueues.h"

#include "SimThread.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace vx {
namespace {

// One server is one queue whatever the host is called: a name and the
// address it resolves to share it, another port is another server.
TEST(ServerQueues, OneQueuePerResolvedAddressAndPort)
{
    ServerQueues queues;
    ASSERT_TRUE(queues.resolve("localhost").ok());
    EXPECT_EQ(queues.knownAddress("localhost"), "127.0.0.1");
    EXPECT_EQ(queues.queueFor(queues.knownAddress("localhost"), 28960), queues.queueFor("127.0.0.1", 28960));
    EXPECT_NE(queues.queueFor("127.0.0.1", 28960), queues.queueFor("127.0.0.1", 28961));
    EXPECT_EQ(queues.size(), 2u);
}

// A name that resolves to nothing is named in the failure, and nothing is
// sent anywhere: no queue is made for it.
TEST(ServerQueues, ANameThatDoesNotResolveIsNamedAndNothingIsSent)
{
    ServerQueues queues;
    const RConReply reply = queues.exchange()("no-such-host.invalid", 28960, "secret", "status", ResendClass::Read);
    EXPECT_EQ(reply.code, RConResultError);
    EXPECT_NE(reply.text.find("\"no-such-host.invalid\""), std::string::npos) << reply.text;
    EXPECT_EQ(queues.size(), 0u);
    EXPECT_EQ(queues.knownAddress("no-such-host.invalid"), "");
}

// Against the simulator, whose replies leave 400 ms late: while a read by
// the name holds the server's turn, a read by the address waits behind it in
// the same line, and both are answered.
TEST(ServerQueues, TwoSpellingsOfOneServerWaitInItsOneQueue)
{
    SimConfig config;
    config.rateLimit = false;
    config.faults.delayMs = 400;
    SimThread sim(config, SimState::makeDefault("pw"));
    ASSERT_TRUE(sim.ok()) << sim.error();
    ServerQueues queues;
    const RConExchange exchange = queues.exchange();
    const auto queue = queues.queueFor("127.0.0.1", sim.port());
    const auto waitForPending = [&](std::uint64_t count) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (queue->pending() < count && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return queue->pending();
    };

    RConReply byName;
    std::thread first([&] { byName = exchange("localhost", sim.port(), "pw", "sv_hostname", ResendClass::Read); });
    EXPECT_EQ(waitForPending(1), 1u);
    RConReply byAddress;
    std::thread second([&] { byAddress = exchange("127.0.0.1", sim.port(), "pw", "g_gametype", ResendClass::Read); });
    EXPECT_EQ(waitForPending(2), 2u) << "the second read did not wait behind the first";
    first.join();
    second.join();
    EXPECT_TRUE(byName.ok()) << byName.text;
    EXPECT_TRUE(byAddress.ok()) << byAddress.text;
    EXPECT_EQ(sim.server().transcriptLines(), (std::vector<std::string>{"sv_hostname", "g_gametype"}));
    EXPECT_EQ(queues.size(), 1u);
}

TEST(HostResolution, AnAddressStandsForItselfAndEmptyIsRefused)
{
    EXPECT_EQ(resolveHost("192.0.2.7").address, "192.0.2.7");
    EXPECT_FALSE(resolveHost("").ok());
    EXPECT_FALSE(resolveHost("").error.empty());
}

} // namespace
} // namespace vx
