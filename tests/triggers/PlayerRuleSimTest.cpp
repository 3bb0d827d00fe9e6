// A ping rule against the simulated server over real UDP: the player's ping
// is raised while it runs, and the tell reaches him before the kick.
#include "fakes/SimConnectionTest.h"

#include "fakes/TempPaths.h"
#include "players/TeamStatus.h"
#include "records/RecordsRig.h"
#include "records/SociRecordsStore.h"
#include "triggers/PlayerRuleEngine.h"
#include "triggers/PlayerRuleRunner.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace vx::test {
namespace {

using namespace std::chrono_literals;

// Both players start below the rule's limit of 200. Only Bob's ping is raised later; Ann stays at
// 40 and must be left alone throughout.
constexpr const char *kScript = "players none\n"
                                "player 3 Ann address=192.0.2.3:28960 guid=3333 ping=40\n"
                                "player 5 Bob address=192.0.2.5:28960 guid=5555 ping=60\n";

// Two ways lead to the same SQLite file: the runner writes through the asynchronous records, and
// the test reads through a store of its own, so what it finds has really reached the file.
class PlayerRuleSimTest : public SimConnectionTest {
protected:
    static constexpr const char *kPassword = "simsecret";

    PlayerRuleSimTest()
    {
        startServer(kPassword, {}, kScript);
        connect(kPassword);
        EXPECT_TRUE(server.isConnected());
        auto opened = SociRecordsStore::openSQLite(dir.path() / "Records.sqlite");
        EXPECT_TRUE(opened.store) << opened.error;
        store = std::move(opened.store);
        records = asyncRecordsOn(dir.path() / "Records.sqlite", scheduler, alerts, [this] { return now; });
        runner = std::make_unique<PlayerRuleRunner>(*records, "tester", [this] { return now; });
        // No value means the engine took the rules. They are set under the same name that each
        // read uses later, since the engine is asked by server name.
        EXPECT_EQ(engine.setRules(name(), {{"High ping", "Ping too high", false, PingRule{200, 2}}}), std::nullopt);
    }

    // The port comes from the running simulator, so this can only be called after startServer().
    std::string name() const { return "127.0.0.1:" + std::to_string(sim->port()); }

    // One read of the player list, as the overview's or the Players tab's,
    // and what the rules then did.
    std::vector<ActionRecord> readOnce(std::chrono::seconds at)
    {
        const RConReply read = server.sendCommand("teamstatus");
        EXPECT_TRUE(read.ok()) << read.text;
        const auto decisions = engine.read(name(), parseTeamStatus(read.text), PlayerRuleEngine::Clock::time_point(at));
        std::vector<ActionRecord> recorded;
        runner->run(name(), decisions, server, [&](const std::vector<ActionRecord> &r) { recorded = r; });
        settle(*records, scheduler);
        return recorded;
    }

    TempDir dir;
    RecordTime now = 5000;
    std::unique_ptr<SociRecordsStore> store;
    std::unique_ptr<AsyncRecords> records;
    PlayerRuleEngine engine;
    std::unique_ptr<PlayerRuleRunner> runner;
};

TEST_F(PlayerRuleSimTest, AHighPingIsToldThenKickedOnTheNextRead)
{
    // A first read with Bob at 60 gives the rule nothing to act on.
    EXPECT_TRUE(readOnce(0s).empty());
    // The simulator's own control, over rcon as any command.
    ASSERT_TRUE(server.sendCommand("sim_setping 5 450").ok());
    // With PingRule{200, 2}, the read at 10s is the first to see 450 and passes quietly, the
    // second at 20s brings the tell, and the one at 30s the kick.
    EXPECT_TRUE(readOnce(10s).empty());
    EXPECT_TRUE(readOnce(20s).empty()); // told
    const auto kicked = readOnce(30s);
    ASSERT_EQ(kicked.size(), 1u);
    // The result is the server's own answer to the kick, not text made up by the runner.
    EXPECT_EQ(kicked[0].result, "5:Bob Ping too high");

    const Strings sent = requests();
    const auto at = [&](const std::string &command) { return std::find(sent.begin(), sent.end(), command); };
    // Both must be found before their order is compared: were the kick missing, its position would
    // be the end, and the tell would still count as earlier.
    ASSERT_NE(at("tell 5 \"Ping too high\""), sent.end());
    ASSERT_NE(at("clientkick 5 \"Ping too high\""), sent.end());
    EXPECT_LT(at("tell 5 \"Ping too high\""), at("clientkick 5 \"Ping too high\""));
    // Three reads saw the high ping, but Bob is told just once.
    EXPECT_EQ(std::count_if(sent.begin(), sent.end(), [](const std::string &c) { return c.starts_with("tell"); }), 1);
    // Asked afresh from the simulator, so this shows that slot 5 was really emptied, beyond the
    // command having been sent.
    const auto left = parseTeamStatus(server.sendCommand("teamstatus").text);
    EXPECT_TRUE(std::none_of(left.begin(), left.end(), [](const PlayerInst &p) { return p.identifier == "5"; }));

    const auto kept = store->actions({});
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].reason, "rule: High ping");
    EXPECT_EQ(kept[0].guid, "5555");
    expectNothingDropped();
}

} // namespace
} // namespace vx::test
