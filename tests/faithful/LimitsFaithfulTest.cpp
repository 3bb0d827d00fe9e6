// The limits a real server enforces, met by the console's exchange.
#include "FaithfulServer.h"

#include "tools/UdpProbe.h"
#include "transport/RCon.h"

#include <thread>

namespace vx::test {
namespace {

class LimitsFaithfulTest : public FaithfulServerTest {
protected:
    void SetUp() override
    {
        startServer();
        connect();
        ASSERT_TRUE(server.isConnected());
        handshake = transcript().size();
    }

    std::size_t handshake = 0;
};

// The spacing is one timer for the whole server: another tool asking just
// before the console makes the server drop the console's request.
TEST_F(LimitsFaithfulTest, RequestDroppedForSpacingIsAnsweredOnTheRetry)
{
    UdpProbe other;
    other.sendCommand(sim->port(), kFaithfulPassword, "status");
    ASSERT_FALSE(other.receive(50, 1).empty()) << "the other tool's request was taken";

    const RConReply reply = server.sendCommand("sv_fps");
    ASSERT_TRUE(reply.ok()) << reply.text;
    EXPECT_EQ(reply.text, "\"sv_fps\" is: \"20^7\" default: \"20^7\"\n  Domain is any integer from 10 to 1000\n");
    EXPECT_EQ(transcriptAfter(handshake), (Strings{"status", "#dropped rate-limit: sv_fps", "sv_fps"}));
    // The console shows it as plain text.
    EXPECT_NE(console.output.find("] sv_fps\n\"sv_fps\" is: \"20\" default: \"20\"\n"), std::string::npos);
}

// A line of 1,024 bytes or more is never run by the server, yet answered
// with an empty reply: the exchange refuses it before sending anything.
TEST_F(LimitsFaithfulTest, OverlongCommandIsRefusedBeforeSending)
{
    const std::string hostname(1024 - std::string(kFaithfulPassword).size() - 28, 'h');
    const std::string before = server.dvarList().at("sv_hostname");
    // password, blank, setadmindvar sv_hostname "…": one byte over the limit
    const RConReply set = server.setDvar("sv_hostname", hostname);
    EXPECT_EQ(set.code, RConResultError);
    EXPECT_EQ(set.text, "The command is too long for the server (1024 bytes; at most 1023).");
    EXPECT_EQ(server.dvarList().at("sv_hostname"), before);

    const RConReply say = server.sendCommand("say \"" + std::string(2000, 'x') + "\"");
    EXPECT_EQ(say.code, RConResultError);
    EXPECT_EQ(say.text, "The command is too long for the server (" +
                            std::to_string(std::string(kFaithfulPassword).size() + 1 + 2006) +
                            " bytes; at most 1023).");
    EXPECT_TRUE(transcriptAfter(handshake).empty()) << "nothing reached the server";
    EXPECT_NE(console.output.find(say.text), std::string::npos);

    // One byte shorter goes out and is run.
    EXPECT_TRUE(server.setDvar("sv_hostname", hostname.substr(1)).ok());
    sim->server().inspect([&](const SimState &state) { EXPECT_EQ(state.value("sv_hostname"), hostname.substr(1)); });
    expectNothingDropped();
}

// "You must log in …" is how a server answers an empty password: refused
// like the other two texts, after one transmission.
TEST_F(LimitsFaithfulTest, EmptyPasswordIsRefused)
{
    const RConReply reply = RCon::sendTo("127.0.0.1", sim->port(), "", "teamstatus");
    EXPECT_EQ(reply.code, RConResultInvalidPassword);
    EXPECT_EQ(reply.text, "Invalid Password.");

    // A refusal ends the exchange at once, without the silence of a reply.
    std::this_thread::sleep_for(SimServer::kRequestSpacing);
    connect("");
    EXPECT_FALSE(server.isConnected());
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_EQ(alerts.shown[0].title, "Command Send Error");
    EXPECT_EQ(alerts.shown[0].text, "Invalid Password.");
    EXPECT_EQ(transcriptAfter(handshake), (Strings{"#refused: teamstatus", "#refused: dvardump"}));
}

} // namespace
} // namespace vx::test
