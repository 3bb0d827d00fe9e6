#include "connection/CommandOutcome.h"

#include "connection/CoDServer.h"
#include "fakes/ConnectionFakes.h"
#include "fakes/FakeAlerts.h"
#include "fakes/FakeServer.h"
#include "fakes/ManualScheduler.h"

#include <gtest/gtest.h>

#include <memory>

namespace vx::test {
namespace {

// Both sides of the seam the subsystems talk to: the real connection over a
// scripted exchange, and the fake their tests use. One table runs against
// both, so that they cannot come to differ on what a command did.
class Seam {
public:
    virtual ~Seam() = default;
    virtual GameServer &server() = 0;
    // The reply to the request exactly as it goes out.
    virtual void answer(const std::string &request, const RConReply &reply) = 0;
    virtual std::vector<std::string> requests() const = 0;
};

class RealSeam final : public Seam {
public:
    RealSeam()
    {
        m_game.dvars = {{"rcon_password", "secret"},       {"sv_hostname", "Lobby"},
                        {"sv_ranked", "0"},                {"playlist_enabled", "0"},
                        {"playlist_excludeMap", "x"},      {"playlist_excludeGametype", "x"},
                        {"playlist_excludeGametypeMap", "x"}};
        m_server.connectToHost("127.0.0.1", "28960", "secret");
        m_handshake = m_game.commands().size();
    }
    GameServer &server() override { return m_server; }
    void answer(const std::string &request, const RConReply &reply) override { m_game.canned[request] = reply; }
    std::vector<std::string> requests() const override
    {
        const auto all = m_game.commands();
        return {all.begin() + std::ptrdiff_t(m_handshake), all.end()};
    }

private:
    FakeAlerts m_alerts;
    ManualScheduler m_scheduler;
    FakeGameServer m_game;
    CoDServer m_server{m_alerts, m_scheduler, m_game.exchange()};
    std::size_t m_handshake = 0;
};

class FakeSeam final : public Seam {
public:
    FakeSeam() { m_fake.dvars["sv_hostname"] = "Lobby"; }
    GameServer &server() override { return m_fake; }
    void answer(const std::string &request, const RConReply &reply) override
    {
        if (request.rfind("setadmindvar ", 0) == 0)
            m_fake.setReplies.push_back(reply);
        else
            m_fake.replyFor[request] = reply;
    }
    std::vector<std::string> requests() const override { return m_fake.commands; }

private:
    FakeServer m_fake;
};

class CommandOutcomeTest : public ::testing::TestWithParam<bool> {
protected:
    std::unique_ptr<Seam> makeSeam() const
    {
        if (GetParam())
            return std::make_unique<RealSeam>();
        return std::make_unique<FakeSeam>();
    }
};

struct Exchange {
    const char *what;  // a command, or "set NAME VALUE" for setDvar
    const char *reply; // what the engine printed
    bool refused;
    RConResult code = RConResultSuccess;
};

const Exchange kExchanges[] = {
    // A set the engine would not make.
    {"set sv_mapRotation x", "sv_mapRotation is write protected.\n", true},
    {"set sv_hostname x", "sv_hostname is read only.\n", true},
    {"set scr_nothing 1", "setadmindvar failed: dvar 'scr_nothing' not found.\n", true},
    {"set sv_hostname x", "USAGE: setadmindvar <variable> <value>\n", true},
    {"set scr_dm_scorelimit abc", "'0' is not a valid value for dvar 'scr_dm_scorelimit'\n  Domain is any integer "
                                  "from 0 to 10000\n", true},
    {"set sv_hostname x", "Unknown command \"setadmindvar\"\n", true}, // a console limited to a list
    {"set sv_hostname x", "sv_hostname will be changed upon restarting.\n", false},
    {"set sv_hostname x", "", false},
    // Any command the engine does not know, also with a colour code before it.
    {"map_rotate", "Unknown command \"map_rotate\"\n", true},
    {"map_rotate", "^7Unknown command \"map_rotate\"\n", true},
    {"map_rotate", "", false},
    // A dvar's value is its own text, whatever it looks like.
    {"sv_hostname", "\"sv_hostname\" is: \"x is write protected.^7\" default: \"Lobby^7\"\n", false},
    // Commands on a client number: only a line the engine begins counts, as a
    // kicked player's name is his own text.
    {"clientkick 5", "Client 5 is not active\n", true},
    {"CLIENTKICK 5", "Client 5 is not active\n", true},
    {"clientkick 5x", "Bad slot number: 5x\n", true},
    {"clientkick 40", "Bad client slot: 40\n", true},
    {"tempbanclient 5", "No player specified.\n", true},
    {"clientkick", "Usage: clientkick <client number> <optional reason>\n", true},
    {"banclient 5", "Can't ban user, GUID is 0\n", true},
    {"banclient 5", "This GUID (-1284506345) is already banned\n", true},
    {"clientkick 5", "5:Bob EXE_PLAYERKICKED\n", false},
    {"clientkick 5", "5:Bad slot number: EXE_PLAYERKICKED\n", false},
    {"clientkick 5", "5:Client 3 is not active EXE_PLAYERKICKED\n", false},
    {"tempbanclient 5", "5:Bob EXE_PLAYERKICKED\nBob (guid 4711) was kicked by the server\n", false},
    {"kick all", "Player all is not on the server\n3:Bob EXE_PLAYERKICKED\n", false},
    {"say \"Client 5 is not active\"", "", false},
    {"status", "Bad slot number: 3\n", false},
    // A failed exchange is a failure of its own, not a refusal.
    {"map_rotate", "Timed out", false, RConResultTimedOut},
};

TEST_P(CommandOutcomeTest, TheEnginesRefusalsAreMarkedOnTheReply)
{
    for (const Exchange &e : kExchanges) {
        SCOPED_TRACE(std::string(e.what) + " -> " + e.reply);
        const auto seam = makeSeam();
        const std::string what = e.what;
        const RConReply scripted{e.code, e.reply};
        RConReply reply;
        if (what.rfind("set ", 0) == 0) {
            const auto blank = what.find(' ', 4);
            const std::string name = what.substr(4, blank - 4), value = what.substr(blank + 1);
            seam->answer(setCommandText(name, value), scripted);
            reply = seam->server().setDvar(name, value);
        } else {
            seam->answer(what, scripted);
            reply = seam->server().sendCommand(what);
        }
        EXPECT_EQ(reply.refused, e.refused);
        EXPECT_EQ(reply.ok(), !e.refused && e.code == RConResultSuccess);
        EXPECT_EQ(reply.code, e.code);
        EXPECT_EQ(reply.text, e.reply); // the engine's words reach the caller as they were
        if (what.rfind("set ", 0) == 0) {
            // The cache follows only a set that was carried out.
            const bool cached = seam->server().dvarValue("sv_hostname") == "x";
            EXPECT_EQ(cached, what == "set sv_hostname x" && reply.ok());
        }
    }
}

// A value that would leave its quotes or end the command is refused before
// anything goes out, whoever sets it.
TEST_P(CommandOutcomeTest, ASetThatWouldRunOtherCommandsIsNeverSent)
{
    struct Case {
        std::string name;
        std::string value;
        const char *reason; // a word of the reason; none when the set goes out
    };
    const Case cases[] = {
        {"sv_hostname", "Lobby\"; clientkick 1; clientkick 2; \"x", "double quote"},
        {"g_motd", "\"x\\\"; quit\"", "double quote"},
        {"g_motd", "line one\nrcon quit", "line break"},
        {"g_motd", "line one\rquit", "line break"},
        {"g_motd", std::string("cut\0short", 9), "NUL"},
        {"sv_a;quit", "1", "name"},
        {"sv_\"a", "1", "name"},
        {"sv_a\tb", "1", "name"},
        {"sv a", "1", "name"},
        {"", "1", "no dvar name"},
        {"g_motd", "\"Hello; there\"", nullptr}, // inside the quotes a semicolon is text
        {"g_motd", "\"\"quoted twice\"\"", nullptr}, // the quotes at the ends are removed
        {"rcon_password", "\"new\"", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name + " = " + c.value);
        const auto seam = makeSeam();
        const RConReply reply = seam->server().setDvar(c.name, c.value);
        if (c.reason) {
            EXPECT_EQ(reply.code, RConResultError);
            EXPECT_FALSE(reply.refused);
            EXPECT_NE(reply.text.find(c.reason), std::string::npos) << reply.text;
            EXPECT_TRUE(seam->requests().empty());
        } else {
            EXPECT_TRUE(reply.ok());
            EXPECT_EQ(seam->requests(), std::vector<std::string>{setCommandText(c.name, c.value)});
        }
    }
}

// Replies keep their colour codes; the alert that reports one shows it plain.
TEST(CommandFailureAlert, ShowsTheReplyWithoutColourCodes)
{
    FakeAlerts alerts;
    const RConReply refused{RConResultSuccess, "'^1Big' is not a valid value for dvar 'g_motd'\n"};
    showCommandFailure(alerts, returnedAnErrorText("g_motd", refused));
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_EQ(alerts.shown[0].title, kCommandFailureTitle);
    EXPECT_EQ(alerts.shown[0].text, "'g_motd' returned an error: 'Big' is not a valid value for dvar 'g_motd'\n");
}

INSTANTIATE_TEST_SUITE_P(BothSides, CommandOutcomeTest, ::testing::Values(true, false),
                         [](const auto &info) { return info.param ? "Connection" : "Fake"; });

} // namespace
} // namespace vx::test
