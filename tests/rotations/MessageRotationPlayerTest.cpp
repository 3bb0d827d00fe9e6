// The message rotation player on the manual clock, over the fake server.
#include "rotations/MessageRotationPlayer.h"

#include "fakes/FakeAlerts.h"
#include "fakes/FakeServer.h"
#include "fakes/ManualScheduler.h"
#include "fakes/MemoryPreferences.h"
#include "fakes/MemoryMessageEditingList.h"

#include <gtest/gtest.h>

#include <optional>

namespace vx::test {
namespace {

using namespace std::chrono_literals;
using Strings = std::vector<std::string>;

// Records each alert with what was pending on the clock while it was open,
// and can keep it open for a while of the clock's time.
class HoldingAlerts final : public Alerts {
public:
    explicit HoldingAlerts(ManualScheduler &scheduler) : m_scheduler(scheduler) {}

    void showAlert(const std::string &title, const std::string &text, const std::string &) override
    {
        shown.push_back(title + " / " + text);
        pendingWhileOpen.push_back(m_scheduler.pendingCount());
        // Our timers are held while an alert is open; with nothing pending
        // the clock may run on without firing anything.
        if (openFor > 0ms && m_scheduler.pendingCount() == 0)
            m_scheduler.advance(openFor);
    }
    bool askYesNo(const std::string &, const std::string &, const std::string &, const std::string &) override
    {
        return false;
    }

    Strings shown;
    std::vector<std::size_t> pendingWhileOpen;
    std::chrono::milliseconds openFor{0};

private:
    ManualScheduler &m_scheduler;
};

class MessageRotationPlayerTest : public ::testing::Test {
protected:
    void play(std::vector<MessageRow> rows)
    {
        list.replaceRows(std::move(rows));
        player.startRotation();
    }
    void setLoop(bool on) { prefs.setBool(MessageRotationPlayer::kLoopPreference, on); }
    const Strings &sent() const { return server.commands; }

    FakeServer server;
    ManualScheduler scheduler;
    HoldingAlerts alerts{scheduler};
    MemoryPreferences prefs;
    MemoryMessageEditingList list;
    MessageRotationPlayer player{server, alerts, scheduler, prefs, list};
};

TEST(MessageDurationTest, TrimmedDecimalNumbersCountTheirWholeSecondsAndNegativesCountAsZero)
{
    const struct {
        const char *text;
        std::optional<std::int64_t> seconds;
    } cases[] = {
        {"15", 15},        {" 15\t", 15},  {"+3", 3},        {"2.9", 2},      {"5.", 5},
        {".5", 0},         {"0", 0},       {"0.0", 0},       {"-5", 0},       {"-0.5", 0},
        {"abc", {}},       {"", {}},       {"   ", {}},      {"12abc", {}},   {"1e3", {}},
        {"1 5", {}},       {"-", {}},      {".", {}},        {"1.2.3", {}},   {"0x10", {}},
        {"1,5", {}},       {"--1", {}},    {"99999999999999999999", std::numeric_limits<int>::max() / 1000},
    };
    for (const auto &c : cases)
        EXPECT_EQ(MessageRotationPlayer::durationSeconds(c.text), c.seconds) << '"' << c.text << '"';
}

TEST_F(MessageRotationPlayerTest, EachMessageWaitsItsWholeSecondsAndTheListEndsWithLoopOff)
{
    play({{"one", "15"}, {"two", "2.9"}, {"three", "0"}, {"four", "-7"}, {"five", "3"}});
    EXPECT_EQ(sent(), Strings{"say \"one\""});
    EXPECT_FALSE(player.canStart());
    EXPECT_TRUE(player.canStop());

    scheduler.advance(14999ms);
    EXPECT_EQ(sent().size(), 1u);
    scheduler.advance(1ms);
    EXPECT_EQ(sent().back(), "say \"two\"");
    scheduler.advance(1999ms);
    EXPECT_EQ(sent().size(), 2u);
    // 0 and a negative duration step on as soon as the loop is idle.
    scheduler.advance(1ms);
    EXPECT_EQ(sent(), (Strings{"say \"one\"", "say \"two\"", "say \"three\"", "say \"four\"", "say \"five\""}));
    EXPECT_TRUE(player.isPlaying());
    scheduler.advance(3s);

    EXPECT_EQ(sent().size(), 5u);
    EXPECT_FALSE(player.isPlaying());
    EXPECT_TRUE(player.canStart());
    EXPECT_FALSE(player.canStop());
    EXPECT_EQ(scheduler.pendingCount(), 0u);
}

TEST_F(MessageRotationPlayerTest, ADurationThatIsNoNumberStaysOnItsMessageUntilStopped)
{
    play({{"stay", "abc"}, {"never", "5"}});
    scheduler.advance(3600s);
    EXPECT_EQ(sent(), Strings{"say \"stay\""});
    EXPECT_TRUE(player.isPlaying());
    EXPECT_EQ(player.statusText(), "Message 1 of 2, held until Stop");
    player.stopRotation();
    EXPECT_FALSE(player.isPlaying());
    EXPECT_TRUE(player.canStart());
}

TEST_F(MessageRotationPlayerTest, WithLoopOnTheFirstMessageFollowsTheLastAfterItsDuration)
{
    setLoop(true);
    play({{"a", "5"}, {"b", "5"}});
    scheduler.advance(10s);
    EXPECT_EQ(sent(), (Strings{"say \"a\"", "say \"b\"", "say \"a\""}));
    EXPECT_EQ(player.currentMessageIndex(), 0);
    // The box is read only when the end is passed.
    setLoop(false);
    scheduler.advance(5s);
    EXPECT_TRUE(player.isPlaying());
    scheduler.advance(5s);
    EXPECT_FALSE(player.isPlaying());
    EXPECT_EQ(sent().size(), 4u);
}

TEST_F(MessageRotationPlayerTest, EditsWhilePlayingCountFromTheNextStep)
{
    play({{"a", "5"}, {"b", "5"}, {"c", "5"}});
    list.setMessage(1, "b edited");
    list.setDuration(1, "1");
    scheduler.advance(5s);
    EXPECT_EQ(sent().back(), "say \"b edited\"");
    scheduler.advance(1s);
    EXPECT_EQ(sent().back(), "say \"c\"");
}

TEST_F(MessageRotationPlayerTest, DeletionsWhilePlayingTakeTheNextPositionInTheShortenedList)
{
    play({{"a", "5"}, {"b", "5"}, {"c", "5"}, {"d", "5"}});
    list.removeRows({0}); // b c d; the next position is 1
    scheduler.advance(5s);
    EXPECT_EQ(sent().back(), "say \"c\"");

    // Now at 1 of b c d; with d and c gone the next position is past the end.
    list.removeRows({1, 2});
    scheduler.advance(5s);
    EXPECT_FALSE(player.isPlaying());
    EXPECT_EQ(sent().size(), 2u);
}

TEST_F(MessageRotationPlayerTest, AListEmptiedWhilePlayingSendsNothingMoreAndWithLoopOnWaitsForStop)
{
    setLoop(true);
    play({{"a", "5"}, {"b", "5"}});
    list.removeRows({0, 1});
    EXPECT_FALSE(player.canStart());
    scheduler.advance(60s);
    EXPECT_EQ(sent().size(), 1u);
    EXPECT_TRUE(player.isPlaying());
    EXPECT_TRUE(player.canStop());
    EXPECT_EQ(scheduler.pendingCount(), 0u);
    EXPECT_EQ(player.statusText(), "No messages to broadcast");

    player.stopRotation();
    setLoop(false);
    play({{"a", "5"}});
    list.removeRows({0});
    scheduler.advance(5s);
    EXPECT_FALSE(player.isPlaying());
}

TEST_F(MessageRotationPlayerTest, AnotherRotationOpenedWhilePlayingGoesOnAtTheNextPosition)
{
    play({{"a", "5"}, {"b", "5"}});
    list.replaceRows({{"x", "2"}, {"y", "2"}, {"z", "2"}});
    scheduler.advance(5s);
    EXPECT_EQ(sent().back(), "say \"y\"");
    scheduler.advance(2s);
    EXPECT_EQ(sent().back(), "say \"z\"");
}

TEST_F(MessageRotationPlayerTest, StopWhileAStepIsPendingSendsNothingMoreAndStartBeginsAgain)
{
    play({{"a", "5"}, {"b", "5"}});
    scheduler.advance(5s);
    player.stopRotation();
    EXPECT_EQ(scheduler.pendingCount(), 0u);
    scheduler.advance(60s);
    EXPECT_EQ(sent().size(), 2u);
    EXPECT_EQ(player.statusText(), "");

    player.startRotation();
    EXPECT_EQ(sent().back(), "say \"a\"");
    EXPECT_EQ(player.currentMessageIndex(), 0);
}

TEST_F(MessageRotationPlayerTest, StartWithAnEmptyListChangesNothing)
{
    EXPECT_FALSE(player.canStart());
    player.startRotation();
    EXPECT_FALSE(player.isPlaying());
    EXPECT_TRUE(sent().empty());

    int notices = 0;
    const auto id = player.subscribe([&] { ++notices; });
    list.addMessage("hello", "5");
    EXPECT_EQ(notices, 1); // the transport buttons follow the list
    EXPECT_TRUE(player.canStart());
    player.unsubscribe(id);
}

TEST_F(MessageRotationPlayerTest, AFailingSayAlertsOnEveryStepAndTheNextStepWaitsForTheAlert)
{
    for (int i = 0; i < 2; ++i)
        server.replies.push_back({RConResultTimedOut, "Timed out"});
    alerts.openFor = 7s;
    play({{"a", "5"}, {"b", "5"}});

    // The first alert stayed open for 7 s; its step comes 5 s after that.
    EXPECT_EQ(alerts.shown, Strings{"Remote Command Failure / 'Say' returned an error: Timed out"});
    scheduler.advance(4999ms);
    EXPECT_EQ(sent().size(), 1u);
    alerts.openFor = 0ms;
    scheduler.advance(1ms);
    EXPECT_EQ(sent().back(), "say \"b\"");
    EXPECT_EQ(alerts.shown.size(), 2u);
    // Nothing was scheduled while either alert was open.
    EXPECT_EQ(alerts.pendingWhileOpen, (std::vector<std::size_t>{0, 0}));
    EXPECT_TRUE(player.isPlaying());
    scheduler.advance(5s);
    EXPECT_FALSE(player.isPlaying());
}

// The fake server, with every exchange holding the main thread for a while
// of the clock's time, as a server that answers late (or a refresh ahead of
// it in the queue) does. It notes when each command went out.
class SlowServer final : public GameServer {
public:
    SlowServer(FakeServer &inner, ManualScheduler &scheduler) : m_inner(inner), m_scheduler(scheduler) {}

    RConReply sendCommand(const std::string &command) override
    {
        sentAt.push_back(m_scheduler.now());
        m_scheduler.passTime(exchangeTime);
        return m_inner.sendCommand(command);
    }
    RConReply setDvar(const std::string &name, const std::string &value) override { return m_inner.setDvar(name, value); }
    void updateDvarFromServer(const std::string &name) override { m_inner.updateDvarFromServer(name); }
    std::optional<std::string> dvarValue(const std::string &name) const override { return m_inner.dvarValue(name); }
    std::optional<std::string> dvarDefault(const std::string &name) const override { return m_inner.dvarDefault(name); }
    std::map<std::string, std::string> dvarList() const override { return m_inner.dvarList(); }
    bool isConnected() const override { return m_inner.isConnected(); }
    bool isRanked() const override { return m_inner.isRanked(); }
    bool playlistsActive() const override { return m_inner.playlistsActive(); }

    std::chrono::milliseconds exchangeTime{0};
    std::vector<std::chrono::milliseconds> sentAt;

private:
    FakeServer &m_inner;
    ManualScheduler &m_scheduler;
};

// Each message stays its duration, counted from when it was due, however long
// its exchange took; an exchange longer than the duration makes the next
// message follow at once, and the ones after it keep their full time.
TEST(MessageRotationPlayerTiming, EachStepCountsFromWhenThePreviousMessageWasDue)
{
    using Times = std::vector<std::chrono::milliseconds>;
    const struct {
        const char *duration;
        std::chrono::milliseconds exchange;
        Times sentAt;
    } cases[] = {
        {"3", 800ms, {0ms, 3000ms, 6000ms, 9000ms}},       // looping: the first again after the last
        {"3", 2900ms, {0ms, 3000ms, 6000ms, 9000ms}},
        {"1", 1500ms, {0ms, 1500ms, 3000ms, 4500ms}},      // late: back to back, no burst
        {"0", 200ms, {0ms, 200ms, 400ms, 600ms}},
    };
    for (const auto &c : cases) {
        FakeServer fake;
        ManualScheduler scheduler;
        FakeAlerts alerts;
        MemoryPreferences prefs;
        prefs.setBool(MessageRotationPlayer::kLoopPreference, true);
        MemoryMessageEditingList list;
        SlowServer server(fake, scheduler);
        server.exchangeTime = c.exchange;
        MessageRotationPlayer player(server, alerts, scheduler, prefs, list);
        list.replaceRows({{"a", c.duration}, {"b", c.duration}, {"c", c.duration}});
        player.startRotation();
        while (server.sentAt.size() < c.sentAt.size())
            scheduler.advance(100ms);
        EXPECT_EQ(server.sentAt, c.sentAt) << c.duration << " s, exchange " << c.exchange.count() << " ms";
        player.stopRotation();
    }
}

TEST_F(MessageRotationPlayerTest, MessagesAndQuickMessagesGoOutAsOneQuotedArgument)
{
    play({{"He said \"hi\"; quit; \"", "abc"}, {"^1Red^7 and \\\" back", "abc"}});
    player.advanceRotation(); // as if the step had been due
    player.sendQuickMessage("\"; quit; \"");
    player.sendQuickMessage("");
    EXPECT_EQ(sent(), (Strings{"say \"He said 'hi'; quit; '\"", "say \"^1Red^7 and \\' back\"",
                               "say \"'; quit; '\"", "say \"\""}));

    server.replies.push_back({RConResultError, "Not connected to a game server."});
    player.sendQuickMessage("x");
    EXPECT_EQ(alerts.shown.back(), "Remote Command Failure / 'Say' returned an error: Not connected to a game server.");
}

TEST_F(MessageRotationPlayerTest, StatusCountsDownToTheNextStep)
{
    play({{"a", "2"}, {"b", "15"}, {"c", "5"}, {"d", "5"}, {"e", "5"}});
    EXPECT_EQ(player.statusText(), "Message 1 of 5, next in 2 s");
    scheduler.advance(2s);
    int notices = 0;
    const auto id = player.subscribe([&] { ++notices; });
    scheduler.advance(3s);
    EXPECT_EQ(player.statusText(), "Message 2 of 5, next in 12 s");
    EXPECT_EQ(player.secondsToNextStep(), 12);
    EXPECT_EQ(notices, 3);
    player.unsubscribe(id);
}

TEST_F(MessageRotationPlayerTest, TheIndexIsKeptWithinTheList)
{
    list.replaceRows({{"a", "1"}, {"b", "1"}, {"c", "1"}});
    const std::pair<std::int64_t, std::int64_t> cases[] = {{-3, 0}, {0, 0}, {2, 2}, {7, 2}};
    for (const auto &[given, kept] : cases) {
        player.setCurrentMessageIndex(given);
        EXPECT_EQ(player.currentMessageIndex(), kept) << given;
    }
    list.replaceRows({});
    player.setCurrentMessageIndex(4);
    EXPECT_EQ(player.currentMessageIndex(), 0);
}

// The facts are read when each message goes out, not when the rotation
// starts; the list keeps the text as typed.
TEST_F(MessageRotationPlayerTest, EachMessageGoesOutWithTheFactsOfItsMoment)
{
    MessageFacts facts;
    facts.map = "Nuketown";
    MessageRotationPlayer withFacts{server, alerts, scheduler, prefs, list, [&facts] { return facts; }};
    list.replaceRows({{"Now {map}, then {nextmap}", "10"}, {"Still {map}", "10"}});
    withFacts.startRotation();
    facts.map = "Havana";
    scheduler.advance(10s);
    withFacts.sendQuickMessage("\"{hostname}\" on {map}");

    EXPECT_EQ(sent(), (Strings{"say \"Now Nuketown, then {nextmap}\"", "say \"Still Havana\"",
                               "say \"'{hostname}' on Havana\""}));
    EXPECT_EQ(list.row(0).message, "Now {map}, then {nextmap}");
}

} // namespace
} // namespace vx::test
