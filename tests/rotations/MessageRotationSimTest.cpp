// What the player and the quick message put on the wire, as the simulated
// server reads it: every message arrives as one "say" with its own text.
#include "SimThread.h"
#include "connection/CoDServer.h"
#include "fakes/FakeAlerts.h"
#include "fakes/ManualScheduler.h"
#include "fakes/MemoryPreferences.h"
#include "fakes/MemoryMessageEditingList.h"
#include "rotations/MessageRotationPlayer.h"

#include <gtest/gtest.h>

namespace vx::test {
namespace {

using namespace std::chrono_literals;

constexpr const char *kPassword = "simsecret";

class MessageRotationSimTest : public ::testing::Test {
protected:
    MessageRotationSimTest()
        : sim(SimConfig{0, {}, false, {}}, SimState::makeDefault(kPassword)), server(alerts, scheduler)
    {
        EXPECT_TRUE(sim.ok()) << sim.error();
        server.connectToHost("127.0.0.1", std::to_string(sim.port()), kPassword);
        EXPECT_TRUE(server.isConnected());
    }

    std::vector<SimBroadcast> broadcasts()
    {
        std::vector<SimBroadcast> seen;
        sim.server().inspect([&](const SimState &state) { seen = state.broadcasts(); });
        return seen;
    }
    static SimBroadcast say(const std::string &text) { return {"say", {}, text}; }

    SimThread sim;
    FakeAlerts alerts;
    ManualScheduler scheduler;
    MemoryPreferences prefs;
    CoDServer server;
    MemoryMessageEditingList list;
    MessageRotationPlayer player{server, alerts, scheduler, prefs, list};
};

TEST_F(MessageRotationSimTest, QuotesAndSemicolonsInAMessageStayInsideOneSay)
{
    list.addMessage("He said \"; quit; \"", "1");
    list.addMessage("one; two", "1");
    player.startRotation();
    scheduler.advance(1s);
    scheduler.advance(1s);
    player.sendQuickMessage("\"; quit; \"");
    player.sendQuickMessage("^1red;^7white");

    EXPECT_EQ(broadcasts(), (std::vector<SimBroadcast>{say("He said '; quit; '"), say("one; two"), say("'; quit; '"),
                                                        say("^1red;^7white")}));
    EXPECT_TRUE(alerts.shown.empty());
    EXPECT_FALSE(player.isPlaying());
}

// The form with a backslash before each inner quote does not hold: the
// engine ends the quoted part at the quote all the same and runs the rest.
TEST_F(MessageRotationSimTest, ABackslashBeforeAQuoteWouldNotKeepTheMessageTogether)
{
    server.sendCommand("say \"He said \\\"; say injected; \\\"\"");
    EXPECT_EQ(broadcasts(), (std::vector<SimBroadcast>{say("He said \\"), say("injected")}));

    list.addMessage("He said \"; say injected; \"", "abc");
    player.startRotation();
    EXPECT_EQ(broadcasts().size(), 3u);
    EXPECT_EQ(broadcasts().back(), say("He said '; say injected; '"));
}

// What a fact brings in is held to the same rules as what was typed: the
// safe form, and the server's request limit before anything goes out.
TEST_F(MessageRotationSimTest, AFactIsSentInsideTheSayAndCountsAgainstTheRequestLimit)
{
    MessageFacts facts;
    facts.hostname = "x\"; say injected; \"";
    MessageRotationPlayer withFacts{server, alerts, scheduler, prefs, list, [&facts] { return facts; }};
    withFacts.sendQuickMessage("On {hostname}");
    EXPECT_EQ(broadcasts(), (std::vector<SimBroadcast>{say("On x'; say injected; '")}));

    // Fits as typed; too long once the host name is in.
    const std::string typed = std::string(990, 'a') + "{hostname}";
    facts.hostname = std::string(40, 'h');
    withFacts.sendQuickMessage(typed);
    EXPECT_EQ(broadcasts().size(), 1u);
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_NE(alerts.shown.front().text.find("too long"), std::string::npos) << alerts.shown.front().text;
}

} // namespace
} // namespace vx::test
