// Packing and splitting through the fake server, which runs the connection's
// own code (runPacked).
#include "fakes/FakeServer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vx::test {
namespace {

using Strings = std::vector<std::string>;
using Assignments = std::vector<std::pair<std::string, std::string>>;

// Builds the full answer to a query as the fake gives it, with an empty default and the domain
// line, so that a comparison also shows whether a share was cut off too early.
std::string queryReply(const std::string &name, const std::string &value)
{
    return "\"" + name + "\" is: \"" + value + "^7\" default: \"^7\"\n  Domain is any text\n";
}

Strings texts(const std::vector<RConReply> &replies)
{
    Strings result;
    for (const auto &reply : replies)
        result.push_back(reply.text);
    return result;
}

// Uses one server for both halves, because the second depends on what the first has found out.
// serverValues is what the server answers with, while dvars is the cache that reads and successful
// sets update.
TEST(PackedRun, ReadsAndSetsShareOneRequestEachResultPerCommand)
{
    FakeServer server;
    server.serverValues = {{"mapname", "mp_nuked"}, {"g_gametype", "tdm"}};
    server.dvars["g_motd"] = "old";
    const auto read = server.queryDvars({"mapname", "g_gametype", "nope"});
    EXPECT_EQ(server.requests, Strings{"mapname;g_gametype;nope"});
    EXPECT_EQ(texts(read), (Strings{queryReply("mapname", "mp_nuked"), queryReply("g_gametype", "tdm"),
                                    "Unknown command \"nope\"\n"}));
    EXPECT_TRUE(read[0].ok());
    EXPECT_TRUE(read[2].refused);
    EXPECT_EQ(server.dvars.at("mapname"), "mp_nuked");

    server.requests.clear();
    server.replyFor["setadmindvar scr_xpscale \"2\""] = {RConResultSuccess, "scr_xpscale is read only.\n"};
    // The third value contains a double quote and is turned down before the request is built. It
    // still keeps its place in the results, so that reply i belongs to assignment i.
    const auto set = server.setDvars({{"g_motd", "new"}, {"scr_xpscale", "2"}, {"bad", "a\"b"}});
    // The server ran both commands of the first packed request: no probe after that.
    EXPECT_EQ(server.requests, Strings{"setadmindvar g_motd \"new\";setadmindvar scr_xpscale \"2\""});
    EXPECT_TRUE(set[0].ok());
    EXPECT_TRUE(set[1].refused);
    EXPECT_EQ(set[1].text, "scr_xpscale is read only.\n");
    EXPECT_EQ(set[2].code, RConResultError); // the value rule: never sent
    EXPECT_EQ(server.dvars.at("g_motd"), "new");
    EXPECT_EQ(server.support, PackingSupport::AllCommands);
}

// Sets print nothing when they succeed: until the server has shown that it
// runs more than the first command, a read goes after them.
TEST(PackedRun, FirstSetsCarryAReadThatShowsTheyRan)
{
    // The answer to the added sv_hostname can only come if the two silent sets before it were
    // passed, and this settles the support for later requests.
    FakeServer server;
    server.serverValues["sv_hostname"] = "box";
    server.setDvars({{"a", "1"}, {"b", "2"}});
    EXPECT_EQ(server.requests, Strings{"setadmindvar a \"1\";setadmindvar b \"2\";sv_hostname"});
    EXPECT_EQ(server.support, PackingSupport::AllCommands);
}

// The limit can be found out in two ways. A read shows it by its own missing answer; sets need the
// added sv_hostname, whose silence means that b was not run. Just the commands that did not run
// are sent again, so a is not set twice, and the added read is not repeated.
TEST(PackedRun, AServerRunningOnlyTheFirstCommandGetsOneCommandPerRequest)
{
    for (const bool readFirst : {true, false}) {
        FakeServer server;
        server.firstCommandOnly = true;
        server.serverValues = {{"sv_hostname", "box"}, {"mapname", "mp_array"}, {"g_gametype", "dm"}};
        if (readFirst) {
            const auto read = server.queryDvars({"mapname", "g_gametype"});
            EXPECT_EQ(server.requests, (Strings{"mapname;g_gametype", "g_gametype"}));
            EXPECT_EQ(texts(read), (Strings{queryReply("mapname", "mp_array"), queryReply("g_gametype", "dm")}));
        } else {
            server.setDvars({{"a", "1"}, {"b", "2"}});
            EXPECT_EQ(server.requests, (Strings{"setadmindvar a \"1\";setadmindvar b \"2\";sv_hostname",
                                                "setadmindvar b \"2\""}));
        }
        EXPECT_EQ(server.support, PackingSupport::FirstCommandOnly);
        // What was found out is kept: the next sets go out singly at once, without another packed
        // attempt.
        server.requests.clear();
        server.setDvars({{"c", "3"}, {"d", "4"}});
        EXPECT_EQ(server.requests, (Strings{"setadmindvar c \"3\"", "setadmindvar d \"4\""})) << readFirst;
    }
}

TEST(PackedRun, AReplyThatCannotBeAttributedSendsEachCommandAgainAlone)
{
    FakeServer server;
    // The scripted line is used up by the first command of the joint request, so its repeat alone
    // prints nothing. Neither a tell nor a kick of slot 2 prints such a line, so the whole joint
    // reply is given up, including the kick's line that could have been read.
    server.serverValues["sv_hostname"] = "box";
    // Something only the joint request prints: the command alone answers plainly.
    server.replies = {{RConResultSuccess, "a line nobody prints\n"}};
    server.replyFor["clientkick 2"] = {RConResultSuccess, "2:Ghost EXE_PLAYERKICKED\n"};
    const auto replies = server.sendCommands({"tell 1 hi", "clientkick 2"});
    EXPECT_EQ(texts(replies), (Strings{"", "2:Ghost EXE_PLAYERKICKED\n"}));
    EXPECT_EQ(server.requests, (Strings{"tell 1 hi;clientkick 2", "tell 1 hi", "clientkick 2"}));
}

// One timeout answers the whole request, so both sets report it. Nothing is sent again, as it is
// unknown whether the server ran them.
TEST(PackedRun, AFailedExchangeFailsEveryCommandOfItsRequest)
{
    FakeServer server;
    server.support = PackingSupport::AllCommands;
    server.replies = {{RConResultTimedOut, "no reply"}};
    const auto replies = server.setDvars({{"a", "1"}, {"b", "2"}});
    ASSERT_EQ(replies.size(), 2u);
    EXPECT_EQ(replies[1].code, RConResultTimedOut);
    EXPECT_EQ(server.requests.size(), 1u);
}

TEST(PackedRun, PackingOffSendsEachAlone)
{
    FakeServer server;
    server.packing = false;
    server.serverValues = {{"a", "1"}, {"b", "2"}};
    server.queryDvars({"a", "b"});
    EXPECT_EQ(server.requests, (Strings{"a", "b"}));
}

// The password travels in front of the commands and counts towards the limit, so the size is
// measured with "secret " added. Fewer than 20 requests for 300 sets means more than 15 in a
// request on average, which shows that the room is really used. Progress gets the running total
// after each request, ending at 300.
TEST(PackedRun, RequestsFillTheLimitAndProgressMayStopAfterOne)
{
    FakeServer server;
    server.support = PackingSupport::AllCommands;
    server.dvars["rcon_password"] = "secret";
    Assignments many;
    for (int i = 0; i < 300; ++i)
        many.emplace_back("scr_setting_" + std::to_string(i), "value " + std::to_string(i));
    std::vector<std::size_t> progress;
    const auto all = server.setDvars(many, [&](std::size_t done) {
        progress.push_back(done);
        return true;
    });
    ASSERT_EQ(all.size(), 300u);
    for (const auto &request : server.requests)
        EXPECT_LE(wireBytes("secret " + request), RCon::kMaxRequestBytes);
    EXPECT_GT(server.requests.size(), 1u);
    EXPECT_LT(server.requests.size(), 20u);
    EXPECT_EQ(progress.size(), server.requests.size());
    EXPECT_EQ(progress.back(), 300u);
    EXPECT_EQ(server.sets, many);

    // Returning false after the first request ends the run. The result then covers just the
    // commands of that request and is shorter than the list passed in, so a caller must not index
    // it by the full list.
    FakeServer stopped;
    stopped.support = PackingSupport::AllCommands;
    const auto some = stopped.setDvars(many, [](std::size_t) { return false; });
    EXPECT_EQ(stopped.requests.size(), 1u);
    EXPECT_EQ(some.size(), splitRequest(stopped.requests.front()).size());
}

} // namespace
} // namespace vx::test
