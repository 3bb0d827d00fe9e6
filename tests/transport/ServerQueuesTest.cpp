#include "transport/ServerQueues.h"

#include <gtest/gtest.h>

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

TEST(HostResolution, AnAddressStandsForItselfAndEmptyIsRefused)
{
    EXPECT_EQ(resolveHost("192.0.2.7").address, "192.0.2.7");
    EXPECT_FALSE(resolveHost("").ok());
    EXPECT_FALSE(resolveHost("").error.empty());
}

} // namespace
} // namespace vx
