// Several commands in one request, over real UDP against the simulated
// server: the joint reply split per command gives what each command alone
// gives, through the splitter and through the fake server alike.
#include "connection/ReplySplitter.h"
#include "fakes/FakeServer.h"
#include "fakes/MemoryPreferences.h"
#include "fakes/SimConnectionTest.h"
#include "transport/RequestPacking.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace vx::test {
namespace {

constexpr const char *kPassword = "simsecret";
using Strings = std::vector<std::string>;

// Goes to the simulator directly, without a CoDServer in between, so the caller has to work out
// for itself whether the reply was a refusal.
RConReply send(SimThread &sim, const std::string &request)
{
    return RCon::sendTo("127.0.0.1", sim.port(), kPassword, request, ResendClass::Change);
}

// Needs two simulators that start from the same state, because the commands change it: one gets
// the joint request, the other gets the commands one at a time. On a single server the second pass
// would find slot 1 already kicked and print something else.
TEST(PackedReplies, EachCommandsShareIsWhatItPrintsAlone)
{
    const struct {
        const char *what;
        Strings commands;
    } cases[] = {
        {"the Maps tab's reads", {"mapname", "g_gametype", "sv_mapRotation", "sv_mapRotationCurrent"}},
        {"an unknown dvar among reads, a name in another case", {"sv_hostname", "no_such_dvar", "G_GAMETYPE"}},
        {"sets taken, refused and latched, then a read",
         {"setadmindvar g_motd \"hi; there\"", "setadmindvar scr_xpscale \"2\"", "setadmindvar sv_cheats \"1\"",
          "setadmindvar sv_fps \"abc\"", "setadmindvar no_such \"1\"", "setadmindvar sv_maxclients \"20\"",
          "setadmindvar g_motd \"%d\"", "g_motd"}},
        {"kicks and bans, one of a slot already gone",
         {"clientkick 1 \"bye\"", "tempbanclient 11 \"x\"", "banclient 2", "clientkick 1", "clientkick 40",
          "banclient 12", "tell 3 \"hi\"", "clientkick x"}},
    };
    // The single commands follow each other without a pause, so the simulator's rate limit is
    // switched off.
    SimConfig config;
    config.rateLimit = false;
    for (const auto &c : cases) {
        SimThread joint(config, SimState::makeDefault(kPassword));
        SimThread alone(config, SimState::makeDefault(kPassword));
        ASSERT_TRUE(joint.ok() && alone.ok());
        const RConReply reply = send(joint, joinCommands(c.commands));
        ASSERT_TRUE(reply.ok()) << c.what;
        // One request, holding every command (the server reads '%' as '.').
        Strings arrived = c.commands;
        // The expected commands are rewritten the way the server reads them: the value "%d"
        // arrives as ".d".
        for (auto &command : arrived)
            std::replace(command.begin(), command.end(), '%', '.');
        EXPECT_EQ(joint.server().executedRequests(), std::vector<Strings>{arrived}) << c.what;
        std::deque<RConReply> singles;
        for (const auto &command : c.commands)
            singles.push_back(send(alone, command));

        const auto shares = splitJointReply(c.commands, reply.text);
        ASSERT_TRUE(shares.has_value()) << c.what << "\n" << reply.text;
        // The fake is scripted with the single replies, one for each command, and has to join and
        // split them itself. Its support is set beforehand, so that it adds no read of its own to
        // find out whether packing works; the request must be exactly the joined commands.
        FakeServer fake;
        fake.support = PackingSupport::AllCommands;
        fake.replies = singles;
        const auto fromFake = fake.sendCommands(c.commands);
        EXPECT_EQ(fake.requests, Strings{joinCommands(c.commands)}) << c.what;
        for (std::size_t i = 0; i < c.commands.size(); ++i) {
            EXPECT_EQ((*shares)[i], singles[i].text) << c.what << ": " << c.commands[i];
            EXPECT_EQ(fromFake[i].text, singles[i].text) << c.what << ": " << c.commands[i];
            EXPECT_EQ(fromFake[i].refused, commandOutcome(c.commands[i], singles[i]).refused) << c.commands[i];
        }
    }
}

class PackedCommandsSimTest : public SimConnectionTest {
protected:
    void start(SimConfig config = {})
    {
        startServer(kPassword, {}, {}, std::move(config));
        connect(kPassword);
        ASSERT_TRUE(server.isConnected());
        // Marks the end of the connection's own exchanges, so that a test sees just the requests
        // it caused.
        skip = transcript().size();
    }
    // Counts back from the end of the executed requests by the number of transcript entries added
    // since connecting. With skip at 10, a transcript of 12 and 15 executed requests, the result
    // starts at index 13 and holds the last two. This works as long as a request made after
    // connecting adds one transcript entry and is executed once.
    std::vector<Strings> requestsAfterConnect() const
    {
        const auto all = sim->server().executedRequests();
        const auto ran = all.size() - (transcript().size() - skip);
        return std::vector<Strings>(all.begin() + static_cast<std::ptrdiff_t>(ran), all.end());
    }
    std::size_t skip = 0;
};

// Four sets become three requests. The first ends with a read of sv_hostname, because a successful
// set prints nothing and the server has not yet shown that it runs more than one command. The
// refused set leaves the cached "1" in place but still enters the history, while the password's
// set stays out of the history and is masked on the console.
TEST_F(PackedCommandsSimTest, SetsInOneRequestWithConsoleHistoryAndCacheAsOneByOne)
{
    start();
    const auto replies =
        server.setDvars({{"g_motd", "welcome"}, {"scr_xpscale", "3"}, {"rcon_password", "next"}, {"sv_fps", "30"}});
    ASSERT_EQ(replies.size(), 4u);
    EXPECT_TRUE(replies[0].ok());
    EXPECT_TRUE(replies[1].refused);
    EXPECT_EQ(replies[1].text, "scr_xpscale is read only.\n");
    EXPECT_TRUE(replies[2].ok());
    EXPECT_TRUE(replies[3].ok());
    // The password's set goes alone; the request after it already uses the new one.
    EXPECT_EQ(requestsAfterConnect(),
              (std::vector<Strings>{{"setadmindvar g_motd \"welcome\"", "setadmindvar scr_xpscale \"3\"", "sv_hostname"},
                                    {"setadmindvar rcon_password \"next\""},
                                    {"setadmindvar sv_fps \"30\""}}));
    EXPECT_EQ(server.dvarValue("g_motd"), "welcome");
    EXPECT_EQ(server.dvarValue("scr_xpscale"), "1");
    EXPECT_EQ(server.dvarValue("sv_fps"), "30");
    EXPECT_EQ(server.commandHistory(),
              (Strings{"setadmindvar g_motd \"welcome\"", "setadmindvar scr_xpscale \"3\"", "setadmindvar sv_fps \"30\""}));
    EXPECT_NE(console.output.find("] setadmindvar scr_xpscale \"3\"\nscr_xpscale is read only.\n"), std::string::npos);
    EXPECT_NE(console.output.find("] setadmindvar rcon_password \"********\""), std::string::npos);
    expectNothingDropped();
}

// No extra read is added here, as the answers to the later queries already show that they ran. The
// unknown dvar is refused on its own and does not keep its neighbours from reaching the cache,
// with value and default alike.
TEST_F(PackedCommandsSimTest, ReadsInOneRequestFillTheCache)
{
    start();
    const auto replies = server.queryDvars({"mapname", "g_gametype", "no_such_dvar", "sv_mapRotationCurrent"});
    EXPECT_EQ(requestsAfterConnect(),
              (std::vector<Strings>{{"mapname", "g_gametype", "no_such_dvar", "sv_mapRotationCurrent"}}));
    EXPECT_TRUE(replies[0].ok());
    EXPECT_TRUE(replies[2].refused);
    EXPECT_EQ(server.dvarValue("mapname"), "mp_nuked");
    EXPECT_EQ(server.dvarDefault("g_gametype"), "tdm");
    EXPECT_EQ(console.output.find("] mapname"), std::string::npos); // reads are not console commands
}

// The first request carries two reads but just the first is answered, so the second is sent again
// alone and its caller still gets a good reply. From then on nothing is packed, not even the sets
// that follow, and the notice is not repeated. The subscription has to come before the first
// packed request, which is what sets off the notice.
TEST_F(PackedCommandsSimTest, AServerRunningOnlyTheFirstCommandIsToldOnceAndGetsOneCommandPerRequest)
{
    SimConfig config;
    config.firstCommandOnly = true;
    start(config);
    Strings notices;
    server.statusNotices().subscribe([&](const std::string &text) { notices.push_back(text); });
    const auto read = server.queryDvars({"mapname", "g_gametype"});
    EXPECT_EQ(server.dvarValue("g_gametype"), "tdm");
    EXPECT_TRUE(read[1].ok());
    EXPECT_TRUE(server.runsFirstCommandOnly());
    const auto set = server.setDvars({{"sv_fps", "25"}, {"scr_xpscale", "2"}});
    EXPECT_TRUE(set[0].ok());
    EXPECT_TRUE(set[1].refused);
    EXPECT_EQ(requestsAfterConnect(), (std::vector<Strings>{{"mapname", "g_gametype"},
                                                            {"g_gametype"},
                                                            {"setadmindvar sv_fps \"25\""},
                                                            {"setadmindvar scr_xpscale \"2\""}}));
    EXPECT_EQ(notices, Strings{CoDServer::kFirstCommandOnlyText});
    // The simulator's own state is looked at as well, since a set's empty reply does not prove
    // that it was made.
    sim->server().inspect([](const SimState &state) { EXPECT_EQ(state.value("sv_fps"), "25"); });
}

TEST_F(PackedCommandsSimTest, ThePreferenceTurnsPackingOff)
{
    MemoryPreferences preferences;
    server.keepUnknownDvarChoicesIn(preferences);
    // Set before the connection is made, so the choice already holds when the first two reads
    // could have been packed.
    preferences.setBool(CoDServer::kPackCommandsKey, false);
    start();
    server.queryDvars({"mapname", "g_gametype"});
    EXPECT_EQ(requestsAfterConnect(), (std::vector<Strings>{{"mapname"}, {"g_gametype"}}));
}

} // namespace
} // namespace vx::test
