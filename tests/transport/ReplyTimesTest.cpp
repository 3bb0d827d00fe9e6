// How long a change waits before it is sent again, learned from one
// server's replies.
#include "transport/ReplyTimes.h"

#include "UdpTestServer.h"
#include "transport/RCon.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace vx {
namespace {

using namespace std::chrono_literals;
using test::UdpTestServer;

TEST(ReplyTimeEstimate, SmoothsAsTcpDoesAndWaitsAtLeastTwoSeconds)
{
    ReplyTimeEstimate estimate;
    EXPECT_FALSE(estimate.smoothed());
    EXPECT_EQ(estimate.changeResendWait(), 2000ms);

    estimate.addSample(100ms); // SRTT 100, RTTVAR 50
    EXPECT_EQ(estimate.smoothed(), ReplyTimeEstimate::Duration(100ms));
    EXPECT_EQ(estimate.variation(), ReplyTimeEstimate::Duration(50ms));
    EXPECT_EQ(estimate.changeResendWait(), 2000ms);

    estimate.addSample(900ms); // RTTVAR 3/4 50 + 1/4 800 = 237.5; SRTT 7/8 100 + 1/8 900 = 200
    EXPECT_EQ(estimate.smoothed(), ReplyTimeEstimate::Duration(200ms));
    EXPECT_EQ(estimate.variation(), ReplyTimeEstimate::Duration(237500us));
    EXPECT_EQ(estimate.changeResendWait(), 2000ms);

    const struct {
        std::chrono::milliseconds reply;
        std::chrono::milliseconds wait;
    } firstSamples[] = {
        {800ms, 3200ms},  // four times the reply time
        {1500ms, 6000ms},
        {10s, 20s},       // at most 20 s
    };
    for (const auto &c : firstSamples) {
        ReplyTimeEstimate one;
        one.addSample(c.reply);
        EXPECT_EQ(one.changeResendWait(), c.wait) << c.reply.count();
    }

    // Replies that vary widely wait for SRTT + 4 RTTVAR when that is longer.
    ReplyTimeEstimate jumpy;
    jumpy.addSample(400ms);
    jumpy.addSample(4000ms); // RTTVAR 1050, SRTT 850: 850 + 4200 > 4 x 850
    EXPECT_EQ(jumpy.changeResendWait(), 5050ms);
}

// The reply's time is taken from the transmission it answers (each has its
// own socket), for that server alone, and never from a map load.
TEST(ServerReplyTimes, LearnsFromTheAnsweredTransmissionOfEachServer)
{
    const std::string answer = UdpTestServer::replyDatagram("x");
    UdpTestServer slow([&](UdpTestServer &s, const std::string &, int) {
        std::this_thread::sleep_for(300ms);
        s.reply(answer);
    });
    UdpTestServer secondOnly([&](UdpTestServer &s, const std::string &, int index) {
        if (index == 1)
            s.reply(answer);
    });
    RConOptions options;
    options.replyTimes = std::make_shared<ServerReplyTimes>();
    ASSERT_TRUE(RCon::sendTo("127.0.0.1", slow.port(), "pw", "status", options).ok());
    ASSERT_TRUE(RCon::sendTo("127.0.0.1", secondOnly.port(), "pw", "status", options).ok());
    ASSERT_TRUE(RCon::sendTo("127.0.0.1", slow.port(), "pw", "map_restart", options).ok());

    const ReplyTimeEstimate slowServer = options.replyTimes->estimate("127.0.0.1", slow.port());
    ASSERT_TRUE(slowServer.smoothed());
    EXPECT_GE(*slowServer.smoothed(), 300ms);
    // One sample leaves the variation at half the reply time: the map
    // command's was not taken.
    EXPECT_EQ(slowServer.variation(), *slowServer.smoothed() / 2);
    const auto resentTime = options.replyTimes->estimate("127.0.0.1", secondOnly.port()).smoothed();
    ASSERT_TRUE(resentTime);
    EXPECT_LT(*resentTime, 400ms); // not measured from the first transmission, 500 ms earlier
}

// A change goes out again only after the longer silence: 2 s with nothing
// learned, longer for a server known to be slow.
TEST(RCon, AChangeIsResentOnlyAfterALongSilence)
{
    using Clock = std::chrono::steady_clock;
    std::mutex mutex;
    std::vector<Clock::time_point> arrivals;
    UdpTestServer silent([&](UdpTestServer &, const std::string &, int) {
        std::lock_guard lock(mutex);
        arrivals.push_back(Clock::now());
    });
    const RConReply reply = RCon::sendTo("127.0.0.1", silent.port(), "pw", "say hi");
    EXPECT_EQ(reply.code, RConResultTimedOut);
    {
        std::lock_guard lock(mutex);
        ASSERT_EQ(arrivals.size(), 3u);
        EXPECT_GE(arrivals[1] - arrivals[0], 1990ms);
        EXPECT_GE(arrivals[2] - arrivals[1], 1990ms);
    }

    // Known to take a second: the first resend would come at 4 s, after the
    // reply at 2.5 s.
    const std::string answer = UdpTestServer::replyDatagram("");
    UdpTestServer slow([&](UdpTestServer &s, const std::string &, int) {
        std::this_thread::sleep_for(2500ms);
        s.reply(answer);
    });
    RConOptions options;
    options.replyTimes = std::make_shared<ServerReplyTimes>();
    options.replyTimes->addSample("127.0.0.1", slow.port(), 1000ms);
    EXPECT_TRUE(RCon::sendTo("127.0.0.1", slow.port(), "pw", "clientkick 3", options).ok());
    EXPECT_EQ(slow.requests().size(), 1u);
}

} // namespace
} // namespace vx
