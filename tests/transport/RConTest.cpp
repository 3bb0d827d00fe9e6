/*
 * Runs whole exchanges with RCon::sendTo against a loopback UdpTestServer and judges them by the
 * reply, by the requests the server recorded and, in the later tests, by the lines in log.txt. A
 * handler gets the zero-based index of the request, so a server can stay silent for the first
 * transmissions and answer a later one. The log tests share a fixture that changes the working
 * directory and an environment variable, both of which belong to the whole process, and puts them
 * back after each test.
 */
#include "transport/RCon.h"

#include "fakes/TempPaths.h"
#include "UdpTestServer.h"
#include "transport/TrafficLog.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <thread>

namespace vx {
namespace {

using test::UdpTestServer;
using ::testing::MatchesRegex;

const std::string kTimedOutText = RCon::resultStr(RConResultTimedOut);

// A handler that ignores requests with an index below firstAnswered and sends all the datagrams
// for the others. With 1 the first transmission is lost and the second answered; 99 means silence,
// since an exchange makes at most three transmissions. The capture is by copy, because the handler
// outlives this call.
UdpTestServer::Handler answerFrom(int firstAnswered, std::vector<std::string> datagrams)
{
    return [=](UdpTestServer &s, const std::string &, int index) {
        if (index >= firstAnswered)
            for (const auto &d : datagrams)
                s.reply(d);
    };
}

TEST(RCon, ResultTexts)
{
    EXPECT_EQ(RCon::resultStr(RConResultSuccess), "RConResultSuccess");
    EXPECT_EQ(kTimedOutText,
              "A connection attempt failed because the connected party did not properly respond after a period of "
              "time, or established a connection failed because connected host has failed to respond.");
    EXPECT_EQ(RCon::resultStr(RConResultInvalidPassword), "Invalid Password.");
    EXPECT_EQ(RCon::resultStr(RConResultInvalidPacket), "RConResultInvalidPacket");
    EXPECT_EQ(RCon::resultStr(RConResultNullReply), "RConResultNullReply");
    EXPECT_EQ(RCon::resultStr(RConResultError), "RConResultError");
}

TEST(RCon, SendsPasswordBlankCommandAsWindows1252)
{
    // An empty password still leaves the blank in front of the command. In the last row the two
    // UTF-8 bytes C3 A4 become E4, the three of the euro sign become 80, and the snowman, which
    // Windows-1252 lacks, becomes a question mark.
    const struct {
        std::string password, command, onTheWire;
    } cases[] = {
        {"secret", "teamstatus", "secret teamstatus"},
        {"", "status", " status"},
        {"p\xC3\xA4ss", "say \"\xE2\x82\xAC 5 \xE2\x98\x83\"", "p\xE4ss say \"\x80 5 ?\""},
    };
    for (const auto &c : cases) {
        UdpTestServer server(answerFrom(0, {UdpTestServer::replyDatagram("ok")}));
        const RConReply reply = RCon::sendTo("127.0.0.1", server.port(), c.password, c.command);
        EXPECT_EQ(reply.code, RConResultSuccess);
        EXPECT_EQ(reply.text, "ok");
        EXPECT_EQ(server.requests(), std::vector<std::string>{UdpTestServer::requestDatagram(c.onTheWire)});
    }
}

TEST(RCon, JoinsADatagramsReplyAndDecodesIt)
{
    const std::string first(1156, 'a');
    UdpTestServer server(answerFrom(0, {UdpTestServer::replyDatagram(first),
                                        UdpTestServer::replyDatagram("^3Jos\xE9^7 \x93hi\x94\\n")}));
    const RConReply reply = RCon::sendTo("127.0.0.1", server.port(), "pw", "status");
    EXPECT_EQ(reply.code, RConResultSuccess);
    EXPECT_EQ(reply.text, first + "^3Jos\xC3\xA9^7 \xE2\x80\x9Chi\xE2\x80\x9D\n");
}

// Only a timeout is retried, and never past the third transmission.
TEST(RCon, RetriesOnlyAfterATimeout)
{
    const struct {
        const char *name;
        UdpTestServer::Handler handler;
        RConResult code;
        // What the caller reads is resultStr's text, not the channel's: the channel's "Invalid
        // password." comes out here as "Invalid Password.".
        std::string text;
        std::size_t transmissions;
    } cases[] = {
        {"answers the second", answerFrom(1, {UdpTestServer::replyDatagram("late")}), RConResultSuccess, "late", 2},
        {"answers the third", answerFrom(2, {UdpTestServer::replyDatagram("later")}), RConResultSuccess, "later", 3},
        {"never answers", answerFrom(99, {}), RConResultTimedOut, kTimedOutText, 3},
        {"refusal datagram", answerFrom(0, {std::string("\xFF\xFF\xFF\xFF\x0A", 5)}), RConResultInvalidPassword,
         "Invalid Password.", 1},
        {"invalid packet", answerFrom(0, {"\xFF\xFF\xFF\xFF?x"}), RConResultInvalidPacket, "RConResultInvalidPacket", 1},
        {"null reply", answerFrom(0, {""}), RConResultNullReply, "RConResultNullReply", 1},
    };
    for (const auto &c : cases) {
        UdpTestServer server(c.handler);
        const RConReply reply = RCon::sendTo("127.0.0.1", server.port(), "pw", "status");
        EXPECT_EQ(reply.code, c.code) << c.name;
        EXPECT_EQ(reply.text, c.text) << c.name;
        EXPECT_EQ(server.requests().size(), c.transmissions) << c.name;
    }
}

// Transmissions go out at 0, 500 and 1,750 ms (after each timeout and the
// grace before the next wait); only lower bounds are checked.
TEST(RCon, ScheduleOfTheThreeTransmissions)
{
    using Clock = std::chrono::steady_clock;
    // Declared before the server, so both outlive the handler that uses them. The handler fills
    // arrivals while sendTo runs here, hence the lock on both sides.
    std::mutex mutex;
    std::vector<Clock::time_point> arrivals;
    UdpTestServer server([&](UdpTestServer &, const std::string &, int) {
        std::lock_guard lock(mutex);
        arrivals.push_back(Clock::now());
    });
    const auto start = Clock::now();
    const RConReply reply = RCon::sendTo("127.0.0.1", server.port(), "pw", "status");
    const auto elapsed = Clock::now() - start;
    EXPECT_EQ(reply.code, RConResultTimedOut);
    ASSERT_EQ(server.requests().size(), 3u);
    std::lock_guard lock(mutex);
    ASSERT_EQ(arrivals.size(), 3u);
    // Arrivals are timed at the server, so a first datagram that is slow to arrive shortens the
    // gap; 10 ms are allowed for that.
    EXPECT_GE(arrivals[1] - arrivals[0], std::chrono::milliseconds(490));
    EXPECT_GE(arrivals[2] - arrivals[1], std::chrono::milliseconds(1240));
    // The third transmission leaves at 1,750 ms and is waited on for another 1,500 ms before the
    // exchange gives up.
    EXPECT_GE(elapsed, std::chrono::milliseconds(3250));
}

// A reply to the first transmission that comes while the exchange waits on
// the second is taken, whole; the reply to the second never joins it.
TEST(RCon, ALateReplyIsTakenWholeAndAlone)
{
    UdpTestServer server([](UdpTestServer &s, const std::string &, int index) {
        // 700 ms lies between the second transmission at 500 ms and the third at 1,750 ms, so the
        // reply arrives during the second wait and the third is not sent.
        if (index == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(700));
        s.reply(UdpTestServer::replyDatagram(index == 0 ? "first\n" : "second\n"));
    });
    const RConReply reply = RCon::sendTo("127.0.0.1", server.port(), "pw", "status");
    EXPECT_EQ(reply.code, RConResultSuccess);
    EXPECT_EQ(reply.text, "first\n");
    EXPECT_EQ(server.requests().size(), 2u);
}

// A request that loads a map goes out once and waits for the load; a
// scripted server here answers it after the first timeouts would have passed.
TEST(RCon, AMapCommandIsSentOnceAndWaitsLong)
{
    // The delay of 1,800 ms is just past 1,750 ms, when an ordinary command would have gone out
    // for the third time; a single request therefore shows that no resend was made.
    UdpTestServer slow([](UdpTestServer &s, const std::string &, int) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1800));
        s.reply(UdpTestServer::replyDatagram(""));
    });
    const RConReply reply = RCon::sendTo("127.0.0.1", slow.port(), "pw", "map mp_nuked");
    EXPECT_EQ(reply.code, RConResultSuccess);
    EXPECT_EQ(slow.requests().size(), 1u);

    UdpTestServer silent(answerFrom(99, {}));
    RConOptions options;
    options.mapCommandTimeout = std::chrono::milliseconds(2000);
    const RConReply none = RCon::sendTo("127.0.0.1", silent.port(), "pw", "map_rotate", options);
    EXPECT_EQ(none.code, RConResultTimedOut);
    EXPECT_EQ(none.text, "The server did not reply within 2 seconds; it may still be loading the map.");
    EXPECT_EQ(silent.requests().size(), 1u);
}

// A socket the system refuses (here: no descriptor left) fails the exchange
// at once, and the text says which server it was for.
TEST(RCon, ASocketErrorNamesTheServer)
{
    // The server opens its socket before the limit is lowered, as it could not do so afterwards.
    UdpTestServer server(answerFrom(0, {UdpTestServer::replyDatagram("")}));
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    // dup() returns the lowest free descriptor. It is closed again at once and its number becomes
    // the limit: descriptors must be below the limit, so if 7 was free, 0 to 6 are in use and the
    // next socket fails.
    const int lowestFree = ::dup(0);
    ASSERT_GE(lowestFree, 0);
    ::close(lowestFree);
    // Only the soft limit changes. The hard limit stays, so the old value can be set again without
    // privileges.
    rlimit none = saved;
    none.rlim_cur = static_cast<rlim_t>(lowestFree);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &none), 0);
    const RConReply reply = RCon::sendTo("127.0.0.1", server.port(), "pw", "status");
    ::setrlimit(RLIMIT_NOFILE, &saved);
    EXPECT_EQ(reply.code, RConResultError);
    EXPECT_EQ(reply.text, "Network error with 127.0.0.1:" + std::to_string(server.port()) + ": Too many open files.");
    EXPECT_TRUE(server.requests().empty());
}

TEST(RCon, PasswordRefusalTexts)
{
    for (const std::string text : {"Invalid password.\n", "The server must set 'rcon_password' for clients to use 'rcon'.\n",
                                   "You must log in with 'rcon login <password>' before using 'rcon'.\n"}) {
        UdpTestServer server(answerFrom(0, {UdpTestServer::replyDatagram(text)}));
        const RConReply reply = RCon::sendTo("127.0.0.1", server.port(), "wrong", "status");
        EXPECT_EQ(reply.code, RConResultInvalidPassword) << text;
        EXPECT_EQ(reply.text, "Invalid Password.") << text;
        EXPECT_EQ(server.requests().size(), 1u) << text;
    }
}

// Digits and dots that make no address are a typing mistake, never a name
// handed to the resolver; a name that resolves to nothing is named.
TEST(RCon, UnusableHost)
{
    for (const std::string host : {"10.0.0", "300.1.2.3", "127.1"}) {
        const RConReply reply = RCon::sendTo(host, 28960, "pw", "status");
        EXPECT_EQ(reply.code, RConResultError) << host;
        EXPECT_EQ(reply.text, "No such host is known.") << host;
    }
    // The .invalid domain is reserved and does not resolve. The reason in brackets comes from the
    // system and differs between platforms, so the pattern asks only that there is one.
    const RConReply name = RCon::sendTo("no-such-host.invalid", 28960, "pw", "status");
    EXPECT_EQ(name.code, RConResultError);
    EXPECT_THAT(name.text, MatchesRegex("The host name \"no-such-host\\.invalid\" could not be resolved \\(.+\\)\\."));
}

// A name goes where it resolves, every transmission to the one address.
TEST(RCon, AHostNameIsResolvedOncePerExchange)
{
    // Staying silent the first time forces a second transmission, and both must reach this one
    // server.
    UdpTestServer server(answerFrom(1, {UdpTestServer::replyDatagram("done\n")}));
    const RConReply reply = RCon::sendTo("localhost", server.port(), "pw", "status");
    ASSERT_TRUE(reply.ok()) << reply.text;
    EXPECT_EQ(reply.text, "done\n");
    EXPECT_EQ(server.requests().size(), 2u);
}

TEST(RCon, FloodEndsWithAnErrorAndNoText)
{
    UdpTestServer server([](UdpTestServer &s, const std::string &, int) {
        const std::string datagram = UdpTestServer::replyDatagram(std::string(1156, 'f'));
        while (!s.stopping())
            s.reply(datagram);
    });
    // 256 KiB is passed long before 60 seconds, so the size limit ends it. The result is an error
    // and not a timeout, so nothing is sent again, and the channel's sentence about the flood is
    // replaced by resultStr's text.
    const RConReply reply =
        RCon::sendTo("127.0.0.1", server.port(), "pw", "dvardump",
                     {.limits = {256 * 1024, std::chrono::seconds(60)}, .replyTimes = {}});
    EXPECT_EQ(reply.code, RConResultError);
    EXPECT_EQ(reply.text, "RConResultError");
    EXPECT_EQ(server.requests().size(), 1u);
}

// The server cuts a request line at 1,024 bytes and runs none of it; the
// count is of the bytes sent, i.e. after conversion to Windows-1252.
TEST(RCon, RefusesRequestsTheServerWouldNotRun)
{
    const std::string eAcute = "\xC3\xA9";
    const struct {
        std::string password, command;
        bool sent;
        // Password, blank and command together: 2 + 1 + 1,020 = 1,023 still goes, 2 + 1 + 1,021 =
        // 1,024 does not, and 1,022 + 1 + 1 shows that a long password counts as much as a long
        // command.
        std::size_t bytes;
    } cases[] = {
        {"pw", std::string(1020, 'a'), true, 1023},
        {"pw", std::string(1021, 'a'), false, 1024},
        {std::string(1022, 'p'), "a", false, 1024},
        {"", std::string(1500, 'a'), false, 1501},
    };
    for (const auto &c : cases) {
        UdpTestServer server(answerFrom(0, {UdpTestServer::replyDatagram("")}));
        const RConReply reply = RCon::sendTo("127.0.0.1", server.port(), c.password, c.command);
        EXPECT_EQ(server.requests().size(), c.sent ? 1u : 0u) << c.bytes;
        if (c.sent) {
            EXPECT_EQ(reply.code, RConResultSuccess);
        } else {
            EXPECT_EQ(reply.code, RConResultError);
            EXPECT_EQ(reply.text, "The command is too long for the server (" + std::to_string(c.bytes) +
                                      " bytes; at most 1023).");
        }
    }
    std::string accented;
    for (int i = 0; i < 1021; ++i)
        accented += eAcute; // 2,042 bytes of UTF-8, 1,021 on the wire
    UdpTestServer server(answerFrom(0, {}));
    const RConReply reply = RCon::sendTo("127.0.0.1", server.port(), "pw", accented);
    EXPECT_EQ(reply.text, "The command is too long for the server (1024 bytes; at most 1023).");
    EXPECT_TRUE(server.requests().empty());
}

// The traffic log: runs in a temporary working directory.
class TrafficLogTest : public ::testing::Test {
protected:
    // Enters the temporary directory, because the log is the relative path log.txt. The old value
    // is copied into a string, since a later setenv may invalidate the pointer getenv returned.
    void SetUp() override
    {
        m_oldCwd = std::filesystem::current_path();
        std::filesystem::current_path(m_dir.path());
        if (const char *old = std::getenv("VantorelixLog"))
            m_oldSwitch = old;
    }
    // Leaves the temporary directory before m_dir is destroyed, which happens after this method. A
    // variable that was not set before is removed again rather than left with an empty value.
    void TearDown() override
    {
        std::filesystem::current_path(m_oldCwd);
        if (m_oldSwitch)
            ::setenv("VantorelixLog", m_oldSwitch->c_str(), 1);
        else
            ::unsetenv("VantorelixLog");
    }

    // The exchange writes to a log that exists but does not create one, so a test that wants lines
    // calls this first. It empties a file already there.
    static void createLog() { std::ofstream("log.txt").flush(); }
    // Gives no lines for a missing file as well as for an empty one, so a test for absence has to
    // ask the file system.
    static std::vector<std::string> logLines()
    {
        std::ifstream in("log.txt");
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    test::TempDir m_dir;
    std::filesystem::path m_oldCwd;
    std::optional<std::string> m_oldSwitch;
};

TEST_F(TrafficLogTest, WritesOneLinePerTransmissionAndResult)
{
    createLog();
    ::setenv("VantorelixLog", "1", 1);
    UdpTestServer server(answerFrom(1, {UdpTestServer::replyDatagram("a"), UdpTestServer::replyDatagram("b")}));
    // The log shows the port as the caller passed it; only its low 16 bits are used.
    const std::int64_t port = server.port() + 65536;
    const RConReply reply = RCon::sendTo("127.0.0.1", port, "hunter2", "status");
    EXPECT_EQ(reply.text, "ab");

    // Ends up in a regular expression, so the plus, the dots and the brackets are escaped;
    // MatchesRegex has to match the whole line.
    const std::string stamp = R"([0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} \+0000 \(127\.0\.0\.1:)" + std::to_string(port) + R"(\))";
    const auto lines = logLines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_THAT(lines[0], MatchesRegex(stamp + R"( Send\(1\): status)"));
    EXPECT_THAT(lines[1], MatchesRegex(stamp + R"(  Res\(1\): A connection attempt failed .* numPackets=0)"));
    EXPECT_THAT(lines[2], MatchesRegex(stamp + R"( Send\(2\): status)"));
    EXPECT_THAT(lines[3], MatchesRegex(stamp + R"(  Res\(2\): RConResultSuccess numPackets=2)"));
    for (const auto &line : lines)
        EXPECT_EQ(line.find("hunter2"), std::string::npos);
}

TEST_F(TrafficLogTest, AppendsAndHidesANewPassword)
{
    {
        std::ofstream("log.txt") << "earlier line\n";
    }
    ::setenv("VantorelixLog", "1", 1);
    UdpTestServer server(answerFrom(0, {UdpTestServer::replyDatagram("")}));
    RCon::sendTo("127.0.0.1", server.port(), "pw", "setadmindvar rcon_password \"n3wSecret\"");
    const auto lines = logLines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "earlier line");
    EXPECT_THAT(lines[1], ::testing::EndsWith(" Send(1): setadmindvar rcon_password ********"));
    // The request itself still carries it.
    EXPECT_EQ(server.requests()[0], UdpTestServer::requestDatagram("pw setadmindvar rcon_password \"n3wSecret\""));
}

TEST_F(TrafficLogTest, AMapCommandShowsOneSendAndItsResult)
{
    createLog();
    ::setenv("VantorelixLog", "1", 1);
    UdpTestServer server(answerFrom(99, {}));
    RConOptions options;
    options.mapCommandTimeout = std::chrono::milliseconds(600);
    EXPECT_EQ(RCon::sendTo("127.0.0.1", server.port(), "pw", "map_restart", options).code, RConResultTimedOut);
    const auto lines = logLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_THAT(lines[0], ::testing::EndsWith(" Send(1): map_restart"));
    // The log has the general timeout text, although the reply's own text speaks of a map that may
    // still be loading.
    EXPECT_THAT(lines[1], ::testing::EndsWith("  Res(1): " + kTimedOutText + " numPackets=0"));
}

// Only a plain file is written to: a FIFO of that name once blocked every
// exchange until someone read it, and a link is not followed.
TEST_F(TrafficLogTest, OnlyARegularFileIsWritten)
{
    ::setenv("VantorelixLog", "1", 1);
    UdpTestServer server(answerFrom(0, {UdpTestServer::replyDatagram("")}));
    // Opening a FIFO for writing normally blocks until a reader opens it.
    ASSERT_EQ(::mkfifo("log.txt", 0600), 0);
    EXPECT_TRUE(RCon::sendTo("127.0.0.1", server.port(), "pw", "status").ok()) << "no reader: must not block";
    {
        // With a reader present an open for writing would succeed, so only a check of the file
        // type keeps the log out of the FIFO. O_NONBLOCK lets the reader itself open without a
        // writer.
        const int reader = ::open("log.txt", O_RDONLY | O_NONBLOCK);
        ASSERT_GE(reader, 0);
        EXPECT_TRUE(RCon::sendTo("127.0.0.1", server.port(), "pw", "status").ok());
        char byte = 0;
        // 0 means that no writer is there, -1 that one is but has written nothing; 1 would be a
        // logged byte.
        EXPECT_LE(::read(reader, &byte, 1), 0) << "nothing written into the FIFO";
        ::close(reader);
    }
    std::filesystem::remove("log.txt");

    std::ofstream("target.txt") << "untouched\n";
    std::filesystem::create_symlink("target.txt", "log.txt");
    EXPECT_TRUE(RCon::sendTo("127.0.0.1", server.port(), "pw", "status").ok());
    std::ifstream target("target.txt");
    std::string content((std::istreambuf_iterator<char>(target)), std::istreambuf_iterator<char>());
    EXPECT_EQ(content, "untouched\n");
}

TEST(TrafficLogFormat, HideSecrets)
{
    // A bare name asks for the value and has none to hide. The name is found in either case and
    // kept as written.
    EXPECT_EQ(TrafficLog::hideSecrets("rcon_password"), "rcon_password");
    EXPECT_EQ(TrafficLog::hideSecrets("set RCON_PASSWORD x"), "set RCON_PASSWORD ********");
    EXPECT_EQ(TrafficLog::hideSecrets("status"), "status");
}

TEST_F(TrafficLogTest, OnlyTheExactSwitchWritesAndNothingIsCreated)
{
    UdpTestServer server(answerFrom(0, {UdpTestServer::replyDatagram("")}));
    createLog();
    // The switch must be exactly 1: a longer number, an empty value and a trailing blank leave the
    // log off. The lines are checked once after all these exchanges, because the log appends.
    for (const char *value : {"yes", "11", "", "1 "}) {
        ::setenv("VantorelixLog", value, 1);
        EXPECT_TRUE(RCon::sendTo("127.0.0.1", server.port(), "pw", "status").ok());
    }
    ::unsetenv("VantorelixLog");
    EXPECT_TRUE(RCon::sendTo("127.0.0.1", server.port(), "pw", "status").ok());
    EXPECT_TRUE(logLines().empty());

    std::filesystem::remove("log.txt");
    ::setenv("VantorelixLog", "1", 1);
    EXPECT_TRUE(RCon::sendTo("127.0.0.1", server.port(), "pw", "status").ok());
    EXPECT_FALSE(std::filesystem::exists("log.txt"));

    // An unusable host logs nothing, even with the log on.
    createLog();
    EXPECT_EQ(RCon::sendTo("10.0.0", server.port(), "pw", "status").text, "No such host is known.");
    EXPECT_TRUE(logLines().empty());
}

// The preferences' switch is read at every exchange, so turning it on or off
// takes effect with the next one; without it the environment still decides.
TEST_F(TrafficLogTest, ThePreferenceSwitchTurnsTheLogOnBesideTheEnvironment)
{
    UdpTestServer server(answerFrom(0, {UdpTestServer::replyDatagram("")}));
    createLog();
    ::unsetenv("VantorelixLog");
    // Options and test hold the same atomic, so a store here is seen by the next exchange without
    // new options.
    auto on = std::make_shared<std::atomic<bool>>(true);
    RConOptions options;
    options.trafficLog = on;
    EXPECT_TRUE(RCon::sendTo("127.0.0.1", server.port(), "pw", "status", options).ok());
    EXPECT_EQ(logLines().size(), 2u);

    on->store(false);
    EXPECT_TRUE(RCon::sendTo("127.0.0.1", server.port(), "pw", "status", options).ok());
    EXPECT_EQ(logLines().size(), 2u);

    ::setenv("VantorelixLog", "1", 1);
    EXPECT_TRUE(RCon::sendTo("127.0.0.1", server.port(), "pw", "status", options).ok());
    // The switch is off but the variable is 1, and either is enough: 2 + 2 lines.
    EXPECT_EQ(logLines().size(), 4u);
}

TEST(TrafficLogFormat, TimestampIsUtc)
{
    using namespace std::chrono;
    const auto when = sys_days(year(2024) / 3 / 9) + hours(23) + minutes(5) + seconds(7);
    EXPECT_EQ(TrafficLog::timestamp(when), "2024-03-09 23:05:07 +0000");
}

} // namespace
} // namespace vx
