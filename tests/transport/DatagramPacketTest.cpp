/*
 * Checks the packet channel at two levels. The static functions that validate and decode are fed
 * byte strings directly, while a channel from create() trades real datagrams over loopback with a
 * UdpTestServer whose handler scripts the answers. The network tests with a server build it first,
 * because the channel needs its port, and send before they receive, because the handler runs in
 * answer to a request. Tables of cases print the case's name with a failed check, so the row can
 * be found.
 */
#include "transport/DatagramPacket.h"

#include "UdpTestServer.h"
#include "base/TextUtils.h"
#include "base/Windows1252.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/socket.h>

#include <random>

namespace vx {
namespace {

using test::UdpTestServer;

// Eleven bytes: four 0xFF, the type byte 0x01, five letters and a newline. The text of a reply
// starts at offset 11, which is where the "1500 - 11" in a case further down comes from.
const std::string kHeader = "\xFF\xFF\xFF\xFF\x01print\n";

std::string datagramOf(const std::string &payload) { return kHeader + payload; }

// A refusal is exactly five bytes ending in 0x0A; the same bytes with one more are not a refusal
// and, at six bytes, too short to be a reply. A reply needs ten bytes, 4 + 1 + 5, so the newline
// may be missing. The four 0xFF bytes and the type byte must match, but the five letters may be
// anything.
TEST(DatagramPacket, ValidatesDatagrams)
{
    const struct {
        const char *name;
        // Literals with a zero byte need their length passed, because a std::string built from a
        // bare literal would end at that byte.
        std::string datagram;
        RConResult expected;
    } cases[] = {
        {"refusal", std::string("\xFF\xFF\xFF\xFF\x0A", 5), RConResultInvalidPassword},
        {"refusal with a byte more", std::string("\xFF\xFF\xFF\xFF\x0A\x00", 6), RConResultInvalidPacket},
        {"five other bytes", std::string("\xFF\xFF\xFF\xFF\x01", 5), RConResultInvalidPacket},
        {"nine bytes", std::string("\xFF\xFF\xFF\xFF\x01prin", 9), RConResultInvalidPacket},
        {"ten bytes", std::string("\xFF\xFF\xFF\xFF\x01print", 10), RConResultSuccess},
        {"eleven bytes", kHeader, RConResultSuccess},
        {"bad header byte", std::string("\xFF\xFF\xFE\xFF\x01print\nx", 12), RConResultInvalidPacket},
        {"request type", std::string("\xFF\xFF\xFF\xFF\x00print\nx", 12), RConResultInvalidPacket},
        {"reply word not examined", std::string("\xFF\xFF\xFF\xFF\x01??????x", 12), RConResultSuccess},
        {"empty", "", RConResultInvalidPacket},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DatagramPacket::validateDataPacket(c.datagram), c.expected) << c.name;
}

TEST(DatagramPacket, PayloadLengthStopsAtNulOrEnd)
{
    // The length 7 keeps the NUL and what follows it: the NUL is at offset 3, 'd' at 4 and the end
    // at 7.
    const std::string data("abc\0def", 7);
    EXPECT_EQ(DatagramPacket::getDataPacketPayloadLength(data, 0), 3u);
    EXPECT_EQ(DatagramPacket::getDataPacketPayloadLength(data, 3), 0u);
    EXPECT_EQ(DatagramPacket::getDataPacketPayloadLength(data, 4), 3u);
    EXPECT_EQ(DatagramPacket::getDataPacketPayloadLength(data, 7), 0u);
    EXPECT_EQ(DatagramPacket::getDataPacketPayloadLength(data, 99), 0u);
}

// The text ends at the first NUL, both escape forms become a newline, and the bytes are turned
// from Windows-1252 into UTF-8. With three backslashes before the n, the last two go with the n
// and the first stays. A refusal sentence counts only when it is the whole text, newline included.
TEST(DatagramPacket, ExtractsText)
{
    const struct {
        const char *name;
        std::string datagram;
        RConResult code;
        std::string text;
    } cases[] = {
        {"plain", datagramOf("map: mp_nuked\n"), RConResultSuccess, "map: mp_nuked\n"},
        {"ten bytes", std::string("\xFF\xFF\xFF\xFF\x01print", 10), RConResultSuccess, ""},
        {"header only", kHeader, RConResultSuccess, ""},
        {"stops at the NUL", datagramOf(std::string("before\0^1after", 14)), RConResultSuccess, "before"},
        {"escaped newline", datagramOf("a\\nb"), RConResultSuccess, "a\nb"},
        {"doubly escaped newline", datagramOf("a\\\\nb"), RConResultSuccess, "a\nb"},
        {"three backslashes", datagramOf("a\\\\\\nb"), RConResultSuccess, "a\\\nb"},
        {"lone backslash", datagramOf("C:\\path\\"), RConResultSuccess, "C:\\path\\"},
        {"colour codes kept as sent", datagramOf("^1Red^7Name ^a^ ^^10"), RConResultSuccess, "^1Red^7Name ^a^ ^^10"},
        {"escape then colour", datagramOf("^\\n1"), RConResultSuccess, "^\n1"},
        {"windows-1252", datagramOf("Jos\xE9 \x80 ^2\x93x\x94"), RConResultSuccess,
         "Jos\xC3\xA9 \xE2\x82\xAC ^2\xE2\x80\x9Cx\xE2\x80\x9D"},
        {"refusal datagram", std::string("\xFF\xFF\xFF\xFF\x0A", 5), RConResultInvalidPassword, "Invalid password."},
        {"invalid", std::string("\xFF\xFF\xFF\xFF\x02print\nx", 12), RConResultInvalidPacket,
         "An invalid packet was returned from the server."},
        {"no rcon password set", datagramOf("The server must set 'rcon_password' for clients to use 'rcon'.\n"),
         RConResultInvalidPassword, ""},
        {"wrong password", datagramOf("Invalid password.\n"), RConResultInvalidPassword, ""},
        {"empty password", datagramOf("You must log in with 'rcon login <password>' before using 'rcon'.\n"),
         RConResultInvalidPassword, ""},
        {"refusal text then NUL and garbage", UdpTestServer::replyDatagram("Invalid password.\n"),
         RConResultInvalidPassword, ""},
        {"refusal text needs its newline", datagramOf("Invalid password."), RConResultSuccess, "Invalid password."},
        {"refusal text inside more text", datagramOf("x Invalid password.\n"), RConResultSuccess,
         "x Invalid password.\n"},
    };
    for (const auto &c : cases) {
        const RConReply reply = DatagramPacket::getString(c.datagram);
        EXPECT_EQ(reply.code, c.code) << c.name;
        EXPECT_EQ(reply.text, c.text) << c.name;
    }
}

// Scans left to right and resumes after each match, so text put in is not searched again. The
// piece to find must not be empty: it would match at pos without moving it, and the loop would not
// end.
std::string replaceAll(std::string text, const std::string &from, const std::string &to)
{
    std::string out;
    for (std::size_t pos = 0;;) {
        const std::size_t found = text.find(from, pos);
        // With no match left, found is npos and the count npos - pos is larger than the text,
        // which substr cuts down to the rest of it.
        out += text.substr(pos, found - pos);
        if (found == std::string::npos)
            return out;
        out += to;
        pos = found + from.size();
    }
}

// The extraction does its steps in one copy; it must give what the steps one
// after another give.
TEST(DatagramPacket, ExtractionMatchesTheStepsOnRandomPayloads)
{
    // A fixed seed gives the same payloads on each run with the same standard library, so a
    // failure can be repeated.
    std::mt19937 random(7);
    // Twelve characters, with backslash, n and caret in twice, so escapes turn up often, and two
    // bytes above 0x7F that need decoding. No NUL is among them, so no payload is cut short, and
    // no refusal sentence can be spelled.
    const std::string alphabet = "\\\\nn^^10a \xE9\x80";
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    std::uniform_int_distribution<std::size_t> length(0, 70);
    for (int i = 0; i < 20000; ++i) {
        std::string payload(length(random), ' ');
        for (char &c : payload)
            c = alphabet[pick(random)];
        // The longer escape goes first. Replacing the short one first would turn two backslashes
        // and an n into a backslash and a newline.
        const std::string expected =
            windows1252ToUtf8(replaceAll(replaceAll(payload, "\\\\n", "\n"), "\\n", "\n"));
        ASSERT_EQ(DatagramPacket::getString(datagramOf(payload)).text, expected) << payload;
    }
}

TEST(DatagramPacket, RefusesHostsThatAreNotDottedDecimal)
{
    for (const std::string host : {"localhost", "example.com", "256.0.0.1", "127.1", "", " 127.0.0.1", "::1"}) {
        std::string error;
        EXPECT_FALSE(DatagramPacket::create(host, 28960, &error)) << host;
        EXPECT_EQ(error, "No such host is known.") << host;
    }
    EXPECT_TRUE(DatagramPacket::create("127.0.0.1", 28960));
}

// Reads SO_SNDTIMEO or SO_RCVTIMEO back from the kernel. The value starts at zero, so if the call
// fails the result is 0, which the lower bound in the caller rejects.
long socketTimeoutMicroseconds(int socket, int option)
{
    timeval value{};
    socklen_t length = sizeof value;
    ::getsockopt(socket, SOL_SOCKET, option, &value, &length);
    return value.tv_sec * 1000000L + value.tv_usec;
}

TEST(DatagramPacket, TimeoutsLengthenWithEachSend)
{
    EXPECT_EQ(DatagramPacket::timeout(0).count(), 250);
    EXPECT_EQ(DatagramPacket::timeout(1).count(), 500);
    EXPECT_EQ(DatagramPacket::timeout(2).count(), 750);

    UdpTestServer server([](UdpTestServer &s, const std::string &, int) { s.reply(UdpTestServer::replyDatagram("")); });
    auto channel = DatagramPacket::create("127.0.0.1", server.port());
    ASSERT_TRUE(channel);
    EXPECT_EQ(channel->sendAttemptNum(), 0u);
    // The kernel keeps timeouts in clock ticks, so it may give back a little more.
    const auto near = [](long microseconds) { return ::testing::AllOf(::testing::Ge(microseconds), ::testing::Lt(microseconds + 20000)); };
    // The first send already uses timeout(1), not timeout(0). The attempt number goes 0, 1, 2 and
    // then stays at 2, so the third send waits 750 ms again.
    const long expected[] = {500000, 750000, 750000};
    for (const long microseconds : expected) {
        channel->send("pw status");
        EXPECT_THAT(socketTimeoutMicroseconds(channel->socket(), SO_SNDTIMEO), near(microseconds));
        EXPECT_EQ(channel->receive().code, RConResultSuccess);
        EXPECT_THAT(socketTimeoutMicroseconds(channel->socket(), SO_RCVTIMEO), near(microseconds));
    }
    EXPECT_EQ(channel->sendAttemptNum(), 2u);
}

TEST(DatagramPacket, FramesTheRequest)
{
    UdpTestServer server([](UdpTestServer &, const std::string &, int) {});
    auto channel = DatagramPacket::create("127.0.0.1", server.port());
    ASSERT_TRUE(channel);
    EXPECT_TRUE(channel->send("secret status"));
    EXPECT_TRUE(channel->send(""));
    channel->receive(); // lets the server take both
    EXPECT_EQ(server.requests(), (std::vector<std::string>{UdpTestServer::requestDatagram("secret status"),
                                                           UdpTestServer::requestDatagram("")}));
    EXPECT_EQ(server.requests()[0].size(), 13u + 6u);
}

// What a scripted server sends in answer to one request, and what the
// channel makes of it.
struct ReplyCase {
    const char *name;
    std::function<void(UdpTestServer &)> answer;
    RConResult code;
    std::string text;
    // Datagrams joined into the reply. It is 0 when the reply fails, even if valid ones came
    // first, as in the case with an invalid second.
    std::uint32_t packets;
};

TEST(DatagramPacket, CollectsRepliesOverUdp)
{
    const auto send = [](std::string datagram) { return [=](UdpTestServer &s) { s.reply(datagram); }; };
    const auto sendAll = [](std::vector<std::string> datagrams) {
        return [=](UdpTestServer &s) {
            for (const auto &d : datagrams)
                s.reply(d);
        };
    };
    const auto reply = [](std::string_view text) { return UdpTestServer::replyDatagram(text); };
    const std::string longPiece(1156, 'x');
    // Silence after a valid datagram ends the reply with success; silence before the first is a
    // timeout. In the overlong case 1,500 bytes are kept and 11 of them are header, which leaves
    // 1,489 of text.
    const ReplyCase cases[] = {
        {"one datagram", send(reply("hello\n")), RConResultSuccess, "hello\n", 1},
        {"three fixed-length datagrams joined in order",
         sendAll({reply(longPiece), reply("^1team^7 two\\n"), reply("caf\xE9")}), RConResultSuccess,
         longPiece + "^1team^7 two\ncaf\xC3\xA9", 3},
        // The server cuts its text wherever a datagram is full.
        {"a code or escape split between datagrams", sendAll({reply("a^"), reply("1b\\"), reply("nc")}),
         RConResultSuccess, "a^1b\nc", 3},
        {"zero-length first", send(""), RConResultNullReply, "The server replied with an empty packet.", 0},
        {"zero-length after the first ends the reply", sendAll({reply("one"), "", reply("late")}),
         RConResultSuccess, "one", 1},
        {"invalid second drops the text", sendAll({reply("one"), "\xFF\xFF\xFF\xFFgarbage"}),
         RConResultInvalidPacket, "An invalid packet was returned from the server.", 0},
        {"refusal datagram", send(std::string("\xFF\xFF\xFF\xFF\x0A", 5)), RConResultInvalidPassword,
         "Invalid password.", 0},
        {"refusal text second", sendAll({reply("one"), reply("Invalid password.\n")}), RConResultInvalidPassword, "",
         0},
        {"datagram from another port ignored",
         [&](UdpTestServer &s) {
             // One stranger before the true reply, which must not be taken as the first datagram,
             // and one after it, which must not be joined to it.
             s.replyFromOtherPort(reply("stranger"));
             s.reply(reply("server"));
             s.replyFromOtherPort(reply("stranger"));
         },
         RConResultSuccess, "server", 1},
        {"longer than 1,500 bytes is cut", send(UdpTestServer::replyDatagram(std::string(1600, 'y'), false)),
         RConResultSuccess, std::string(1500 - 11, 'y'), 1},
        {"silence", [](UdpTestServer &) {}, RConResultTimedOut, "Timed out", 0},
    };
    for (const auto &c : cases) {
        UdpTestServer server([&](UdpTestServer &s, const std::string &, int) { c.answer(s); });
        auto channel = DatagramPacket::create("127.0.0.1", server.port());
        ASSERT_TRUE(channel);
        channel->send("pw status");
        const MultiReply result = channel->receiveMulti();
        EXPECT_EQ(result.reply.code, c.code) << c.name;
        EXPECT_EQ(result.reply.text, c.text) << c.name;
        EXPECT_EQ(result.packetsReceived, c.packets) << c.name;
    }
}

TEST(DatagramPacket, ReceiveOnAClosedChannelIsAnError)
{
    auto channel = DatagramPacket::create("127.0.0.1", 9);
    ASSERT_TRUE(channel);
    channel->close();
    EXPECT_EQ(channel->socket(), -1);
    EXPECT_FALSE(channel->send("pw status"));
    EXPECT_EQ(channel->receive().code, RConResultError);
    EXPECT_EQ(channel->receiveMulti().reply.code, RConResultError);
}

// A server that never stops sending: the reply is dropped whole once it is
// too large or has taken too long.
TEST(DatagramPacket, FloodIsBounded)
{
    const auto flood = [](std::chrono::milliseconds gap) {
        return [gap](UdpTestServer &s, const std::string &, int) {
            const std::string datagram = UdpTestServer::replyDatagram(std::string(1156, 'f'));
            // The loop has to watch stopping(), or the handler would not return when the server
            // shuts down.
            while (!s.stopping()) {
                s.reply(datagram);
                std::this_thread::sleep_for(gap);
            }
        };
    };
    // Each row puts the other limit out of reach. By size, 65,536 bytes are passed at about the
    // 57th datagram of 1,156 characters, long before 60 seconds. By time, a gap of 5 ms allows
    // some 60 datagrams in 300 ms, far below 1 GiB.
    const struct {
        const char *name;
        ReceiveLimits limits;
        std::chrono::milliseconds gap;
    } cases[] = {
        {"by size", {64 * 1024, std::chrono::milliseconds(60000)}, std::chrono::milliseconds(0)},
        {"by time", {std::size_t{1} << 30, std::chrono::milliseconds(300)}, std::chrono::milliseconds(5)},
    };
    for (const auto &c : cases) {
        UdpTestServer server(flood(c.gap));
        auto channel = DatagramPacket::create("127.0.0.1", server.port(), nullptr, c.limits);
        ASSERT_TRUE(channel);
        channel->send("pw dvardump");
        const MultiReply result = channel->receiveMulti();
        EXPECT_EQ(result.reply.code, RConResultError) << c.name;
        EXPECT_EQ(result.reply.text, "The server did not stop sending; its reply was dropped.") << c.name;
        EXPECT_EQ(result.packetsReceived, 0u) << c.name;
    }
}

TEST(DatagramPacket, DefaultLimits)
{
    const ReceiveLimits limits;
    EXPECT_EQ(limits.maxReplyBytes, 16u * 1024 * 1024);
    EXPECT_EQ(limits.maxReceiveTime, std::chrono::seconds(30));
}

} // namespace
} // namespace vx
