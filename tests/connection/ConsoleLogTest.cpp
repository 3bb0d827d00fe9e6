/*
 * Checks a bounded console log with its command history, and the passing of connection stages to
 * registered participants. The log tests subscribe before they append, because a view gathers its
 * text from the signal alone while the log trims its stored entries. The participant test goes
 * through connect, handshake and disconnect in that order and records the calls in one shared
 * list, so that both their order and the calls left out show in a single comparison.
 */
#include "connection/ConnectionParticipants.h"
#include "connection/ConsoleLog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vx::test {
namespace {

TEST(ConsoleLog, KeepsTheNewestEntriesAndTellsItsViews)
{
    ConsoleLog log;
    std::string shown;
    int clears = 0;
    log.appended().subscribe([&](const ConsoleEntry &entry) { shown += entry.text(); });
    log.cleared().subscribe([&] { ++clears; });

    // One entry more than the limit is appended, so reply 0 drops out and reply 1 becomes the
    // oldest. A view keeps what it was told earlier: the first 14 characters shown still hold
    // entry 0.
    for (std::size_t i = 0; i <= ConsoleLog::kMaxEntries; ++i)
        log.append({"] status\n", std::to_string(i) + "\n"});
    EXPECT_EQ(log.entries().size(), ConsoleLog::kMaxEntries);
    EXPECT_EQ(log.entries().front().reply, "1\n");
    EXPECT_EQ(log.entries().back().reply, std::to_string(ConsoleLog::kMaxEntries) + "\n");
    EXPECT_EQ(shown.substr(0, 14), "] status\n0\n] s");

    // Large replies: the bytes are bounded too, but the newest entry stays whole.
    const std::string huge(ConsoleLog::kMaxBytes / 2, '\n');
    // The third reply is as long as the two before it together, about the whole byte limit, so
    // both of them have to go to make room for it.
    log.append({"] a\n", huge});
    log.append({"] b\n", huge});
    log.append({"] c\n", huge + huge});
    ASSERT_EQ(log.entries().size(), 1u);
    EXPECT_EQ(log.entries().front().echo, "] c\n");

    log.clear();
    EXPECT_TRUE(log.entries().empty());
    EXPECT_EQ(clears, 1);
}

// The log keeps what the server sent; what is shown has no colour codes, and
// a reply without a line end (a failure's text) is given one, so the next
// command's echo is never joined to it.
TEST(ConsoleLog, EveryEntryIsShownOnLinesOfItsOwn)
{
    ConsoleLog log;
    std::string shown;
    log.appended().subscribe([&](const ConsoleEntry &entry) { shown += entry.text(); });
    log.append({"] status\n", "Timed out"});
    log.append({"] sv_hostname\n", "\"sv_hostname\" is: \"^1Ref ^7Server^7\"\n"});
    log.append({"] say ^2hi\n", ""});
    log.append({"", "no echo"});
    EXPECT_EQ(shown, "] status\nTimed out\n] sv_hostname\n\"sv_hostname\" is: \"Ref Server\"\n] say ^2hi\nno echo\n");
    EXPECT_EQ(log.entries()[1].reply, "\"sv_hostname\" is: \"^1Ref ^7Server^7\"\n");
    EXPECT_EQ(ConsoleEntry().text(), "");
}

TEST(ConsoleLog, HistoryKeepsEveryCommand)
{
    ConsoleLog log;
    int changes = 0;
    log.historyChanged().subscribe([&] { ++changes; });
    for (const char *command : {"status", "", "status"})
        log.addToHistory(command);
    EXPECT_EQ(log.history(), (std::vector<std::string>{"status", "", "status"}));
    log.clearHistory();
    EXPECT_TRUE(log.history().empty());
    // Three additions and one clearing make four notices; the empty and the repeated command count
    // like the others.
    EXPECT_EQ(changes, 4);
}

TEST(ConnectionParticipants, RunInRegistrationOrderAndAFailedHandshakeStopsTheRest)
{
    struct NoHandshake final : Handshake {
        bool isRanked() const override { return false; }
        bool checkDvars(const CatalogDvars &) override { return true; }
    } handshake;
    std::vector<std::string> ran;
    FunctionParticipant first, second, third;
    first.before = [&] { ran.push_back("first before"); };
    first.during = [&](Handshake &) { return ran.push_back("first during"), true; };
    second.during = [&](Handshake &) { return ran.push_back("second during"), false; };
    third.before = [&] { ran.push_back("third before"); };
    third.during = [&](Handshake &) { return ran.push_back("third during"), true; };
    third.disconnect = [&] { ran.push_back("third disconnect"); };
    ConnectionParticipants participants;
    for (ConnectionParticipant *participant : {&first, &second, &third})
        participants.add(*participant);

    // The second participant returns false, so the third's during is not called, yet its
    // disconnect is. Callbacks left empty, such as the second's before, are passed over.
    participants.beforeConnect();
    EXPECT_FALSE(participants.duringHandshake(handshake));
    participants.afterConnect();
    participants.onDisconnect();
    EXPECT_EQ(ran, (std::vector<std::string>{"first before", "third before", "first during", "second during",
                                              "third disconnect"}));
}

} // namespace
} // namespace vx::test
