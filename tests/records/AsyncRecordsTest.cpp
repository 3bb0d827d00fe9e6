// The records behind their thread: changes that wait while the store is
// away, in order and in the journal, the store opened again, the bans kept
// meanwhile, and the Records tab's answers to requests it has gone past.
#include "FlakyStore.h"
#include "RecordsRig.h"
#include "fakes/FileText.h"
#include "records/ConsoleBanKeeper.h"
#include "records/RecordsTabController.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>

namespace vx::test {
namespace {

using namespace std::chrono_literals;
using State = RecordsStatus::State;

class AsyncRecordsTest : public ::testing::Test {
protected:
    AsyncRecordsTest()
    {
        auto opened = SociRecordsStore::openSQLite(file());
        EXPECT_TRUE(opened.store) << opened.error;
        store = std::move(opened.store);
    }

    std::filesystem::path file() const { return dir.path() / "Records.sqlite"; }
    std::filesystem::path journal() const { return dir.path() / AsyncRecords::kJournalName; }

    void start(std::size_t maxWaiting = 20000)
    {
        AsyncRecords::Options options;
        options.journal = journal();
        options.banLists = dir.path() / AsyncRecords::kBanListsName;
        options.maxWaiting = maxWaiting;
        options.clock = [this] { return now; };
        records = std::make_unique<AsyncRecords>(scheduler, alerts, flakyOpener(file(), switches), options);
        settle();
    }
    void settle() { vx::test::settle(*records, scheduler); }

    std::vector<ConsoleBan> bansFromRecords(const std::string &server, RecordsResult *result = nullptr)
    {
        std::vector<ConsoleBan> bans;
        records->activeBans(server, now, [&](std::vector<ConsoleBan> found, RecordsResult r) {
            bans = std::move(found);
            if (result)
                *result = r;
        });
        settle();
        return bans;
    }
    std::vector<std::string> actionReasons()
    {
        std::vector<std::string> reasons;
        for (const ActionRecord &a : store->actions({}))
            reasons.insert(reasons.begin(), a.reason); // oldest first
        return reasons;
    }
    static ActionWrite action(const std::string &reason)
    {
        return {{0, 100, "ann", "192.0.2.1:28960", "kick", "1111", "Bob", reason, 0, "ok"}};
    }
    static BanWrite ban(const std::string &guid, std::optional<RecordTime> expires = {})
    {
        return {{0, "192.0.2.1:28960", guid, "P" + guid, "cheat", "ann", 100, expires, {}, {}}};
    }

    TempDir dir;
    ManualScheduler scheduler;
    FakeAlerts alerts;
    StoreSwitches switches;
    RecordTime now = 1000;
    std::unique_ptr<SociRecordsStore> store; // the test's own connection
    std::unique_ptr<AsyncRecords> records;
};

TEST_F(AsyncRecordsTest, ChangesMadeWhileAwayWaitInOrderAndAreWrittenOnceBack)
{
    start();
    EXPECT_EQ(records->status().state, State::Available);
    records->write(action("before"));
    settle();

    switches.down = true;
    RecordsResult kept;
    records->write(action("first"), [&](RecordsResult r) { kept = r; });
    records->write(ban("2222"));
    records->write(RefreshWrite{"192.0.2.1:28960", {{"3333", "^2Cy", "198.51.100.3:28960"}}, 200});
    records->write(action("second"));
    settle();

    // Said once, with since when and why; the change is kept, not lost.
    EXPECT_TRUE(kept.ok == false && kept.unreachable);
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_EQ(alerts.shown[0].title, "Records Unavailable");
    EXPECT_NE(alerts.shown[0].text.find(FlakyStore::kGone), std::string::npos);
    EXPECT_EQ(records->status().state, State::Unavailable);
    EXPECT_EQ(records->status().waiting, 4u);
    EXPECT_EQ(records->status().text().rfind("Records unavailable since ", 0), 0u) << records->status().text();
    EXPECT_NE(records->status().text().find("(" + std::string(FlakyStore::kGone) + ")"), std::string::npos);
    struct stat info {};
    ASSERT_EQ(::stat(journal().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(actionReasons(), std::vector<std::string>{"before"});

    // Still away at the first try; back at the second, one pause later.
    scheduler.advance(1s);
    settle();
    EXPECT_EQ(records->status().state, State::Unavailable);
    switches.down = false;
    scheduler.advance(2s);
    settle();
    EXPECT_EQ(records->status().state, State::Available);
    EXPECT_EQ(records->status().waiting, 0u);
    EXPECT_EQ(records->status().text().rfind("Records available again since ", 0), 0u);
    EXPECT_EQ(alerts.shown.size(), 1u);
    EXPECT_EQ(actionReasons(), (std::vector<std::string>{"before", "first", "second"}));
    EXPECT_EQ(store->activeBans("", now).size(), 1u);
    EXPECT_EQ(store->searchPlayers("Cy").size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(journal()));
}

TEST_F(AsyncRecordsTest, AJournalLeftByAnEarlierRunIsWrittenAtTheNextStart)
{
    switches.down = true;
    start();
    records->write(action("one"));
    BanWrite everywhere = ban("4444");
    everywhere.ban.scope = BanScope::EveryServer;
    records->write(everywhere);
    ServerReadWrite read;
    read.read.server = "192.0.2.9:28960";
    read.read.at = 900;
    read.read.answering = true;
    read.read.state = "Answering";
    read.read.players = 7;
    read.read.map = "mp_nuked";
    read.read.replyMilliseconds = 35;
    records->write(read);
    records->write(action("two"));
    settle();
    records.reset(); // the console closes while the records are away
    ASSERT_TRUE(std::filesystem::exists(journal()));
    // A line torn by a crash is left out, the rest kept.
    std::string text = readFileText(journal());
    writeFileText(journal(), text + "{\"kind\":\"action\",\"act");

    switches.down = false;
    start();
    EXPECT_EQ(records->status().state, State::Available);
    EXPECT_EQ(actionReasons(), (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(store->activeBans("", now).at(0).guid, "4444");
    EXPECT_EQ(store->activeBans("", now).at(0).scope, BanScope::EveryServer);
    EXPECT_FALSE(std::filesystem::exists(journal()));

    std::vector<ServerReadRecord> history;
    RecordsResult result = RecordsResult::failure("not answered");
    records->serverHistory("192.0.2.9:28960", 0, 1000, [&](std::vector<ServerReadRecord> reads, RecordsResult r) {
        history = std::move(reads);
        result = r;
    });
    settle();
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(history, std::vector<ServerReadRecord>{read.read});
}

// While away, the bans in force come from the last list read, with those
// set and lifted since and without those that ran out.
TEST_F(AsyncRecordsTest, BansAreKeptFromTheLastListReadWhileAway)
{
    start();
    records->write(ban("1111"));
    records->write(ban("2222", 1500));
    BanWrite everywhere = ban("5555");
    everywhere.ban.scope = BanScope::EveryServer;
    records->write(everywhere);
    settle();
    const auto before = bansFromRecords("192.0.2.1:28960");
    ASSERT_EQ(before.size(), 3u);

    switches.down = true;
    const std::int64_t first = before[0].guid == "1111" ? before[0].id : before[1].id;
    records->write(LiftWrite{first, "ann", now, action("lifted").action});
    records->write(ban("3333"));
    now = 2000; // 2222's ban has run out
    RecordsResult result;
    const auto meanwhile = bansFromRecords("192.0.2.1:28960", &result);
    EXPECT_TRUE(result.unreachable);
    ASSERT_EQ(meanwhile.size(), 2u);
    EXPECT_EQ(meanwhile[0].guid, "5555");
    EXPECT_EQ(meanwhile[1].guid, "3333");
    // A server whose list was never read still keeps off whom a ban for
    // every server names, once.
    const auto elsewhere = bansFromRecords("192.0.2.9:28960");
    ASSERT_EQ(elsewhere.size(), 1u);
    EXPECT_EQ(elsewhere[0].guid, "5555");
}

// A ban set again replaces the one in force, even when another console
// lifted that one between the read and the lift.
TEST_F(AsyncRecordsTest, ABanSetAgainGoesInWhenTheOneBeforeWasLiftedMeanwhile)
{
    start();
    records->write(ban("1111"));
    settle();
    switches.liftedAlready = true;
    BanWrite again = ban("1111");
    again.ban.reason = "again";
    RecordsResult result;
    records->write(again, [&](RecordsResult r) { result = r; });
    settle();
    EXPECT_TRUE(result.ok) << result.error;
    const auto bans = store->activeBans("192.0.2.1:28960", now);
    EXPECT_TRUE(std::any_of(bans.begin(), bans.end(), [](const ConsoleBan &b) { return b.reason == "again"; }));
    EXPECT_EQ(records->status().refused, "");
}

// A console started while the records are away keeps off whom the last
// list it read named.
TEST_F(AsyncRecordsTest, TheLastBanListsOutlastARestart)
{
    start();
    records->write(ban("1111"));
    settle();
    ASSERT_EQ(bansFromRecords("192.0.2.1:28960").size(), 1u);
    records.reset();
    struct stat info {};
    ASSERT_EQ(::stat((dir.path() / AsyncRecords::kBanListsName).c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    switches.down = true;
    start();
    RecordsResult result;
    const auto bans = bansFromRecords("192.0.2.1:28960", &result);
    EXPECT_TRUE(result.unreachable);
    ASSERT_EQ(bans.size(), 1u);
    EXPECT_EQ(bans[0].guid, "1111");
    EXPECT_EQ(bans[0].reason, "cheat");
}

TEST_F(AsyncRecordsTest, AStoreThatOpensButCannotWriteSaysSoAtOnce)
{
    switches.readOnly = true;
    start();
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_NE(alerts.shown[0].text.find("cannot be written (attempt to write a readonly database)"),
              std::string::npos)
        << alerts.shown[0].text;
    EXPECT_EQ(records->status().state, State::Unavailable);
    records->write(action("kept"));
    settle();

    switches.readOnly = false;
    scheduler.advance(1s);
    settle();
    EXPECT_EQ(records->status().state, State::Available);
    EXPECT_EQ(actionReasons(), std::vector<std::string>{"kept"});
}

// Past the bound the oldest sighting goes first: actions and bans matter more.
TEST_F(AsyncRecordsTest, TheWaitingChangesAreBounded)
{
    switches.down = true;
    start(3);
    records->write(RefreshWrite{"s", {{"5555", "Old", "a"}}, 10});
    records->write(action("one"));
    records->write(RefreshWrite{"s", {{"6666", "New", "a"}}, 20});
    records->write(action("two"));
    settle();
    EXPECT_EQ(records->status().waiting, 3u);
    EXPECT_EQ(records->status().dropped, 1u);

    switches.down = false;
    scheduler.advance(1s);
    settle();
    EXPECT_EQ(actionReasons(), (std::vector<std::string>{"one", "two"}));
    EXPECT_TRUE(store->searchPlayers("Old").empty());
    EXPECT_EQ(store->searchPlayers("New").size(), 1u);
}

TEST_F(AsyncRecordsTest, EachTryToOpenAgainWaitsLongerUpToAMinute)
{
    switches.down = true;
    start();
    EXPECT_EQ(switches.opened, 1);
    for (const auto pause : {1s, 2s, 4s, 8s, 16s, 32s, 60s, 60s}) {
        scheduler.advance(pause - 1ms);
        settle();
        const int before = switches.opened;
        scheduler.advance(1ms);
        settle();
        EXPECT_EQ(switches.opened, before + 1) << pause.count();
    }
    EXPECT_EQ(alerts.shown.size(), 1u);
}

class RecordsTabControllerTest : public AsyncRecordsTest {
protected:
    RecordsTabControllerTest()
    {
        store->recordRefresh("s", {{"1111", "Alan", "a"}, {"2222", "Albert", "b"}, {"3333", "Bob", "c"}}, 100);
        start();
        keeper = std::make_unique<ConsoleBanKeeper>(
            RecordsContext{server, table, list, alerts, scheduler, records.get(), "ann", [] { return "s"; },
                           [this] { return now; }},
            0s);
        controller = std::make_unique<RecordsTabController>(records.get(), *keeper, [this] { return now; });
    }
    SlotServer server;
    FakePlayerTable table;
    MemoryPreferences prefs;
    PlayerListController list{server, table, scheduler, prefs, [] { return true; }};
    std::unique_ptr<ConsoleBanKeeper> keeper;
    std::unique_ptr<RecordsTabController> controller;
};

TEST_F(RecordsTabControllerTest, AnswersToSearchesTypedPastAreDropped)
{
    std::vector<std::vector<std::string>> shown;
    controller->playersFound.subscribe([&](const std::vector<PlayerRecord> &found) {
        std::vector<std::string> guids;
        for (const PlayerRecord &p : found)
            guids.push_back(p.guid);
        std::sort(guids.begin(), guids.end());
        shown.push_back(guids);
    });
    switches.delayMs = 50; // the answers come after the typing
    controller->search("a");
    controller->search("al");
    controller->search("alb");
    settle();
    EXPECT_EQ(shown, (std::vector<std::vector<std::string>>{{"2222"}}));
    // "al" was gone past before its turn came: the database never saw it.
    EXPECT_LE(switches.searches, 2);
}

TEST_F(RecordsTabControllerTest, ThePageSaysWhyTheRecordsAreAway)
{
    std::vector<std::string> said;
    controller->statusChanged.subscribe([&](const std::string &text) { said.push_back(text); });
    EXPECT_EQ(controller->statusText(), "");
    switches.down = true;
    controller->search("bob");
    settle();
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0].rfind("Records unavailable since ", 0), 0u) << said[0];
    switches.down = false;
    scheduler.advance(1s);
    settle();
    EXPECT_EQ(controller->statusText().rfind("Records available again since ", 0), 0u);
}

// A change the database refuses is not kept (it would fail again) but said
// on the page until a change goes through.
TEST_F(RecordsTabControllerTest, AChangeTheDatabaseRefusesIsSaid)
{
    switches.refuse = true;
    records->write(action("x"));
    settle();
    EXPECT_EQ(records->status().waiting, 0u);
    EXPECT_EQ(controller->statusText(), "A change could not be recorded: CHECK constraint failed: actions");
    switches.refuse = false;
    records->write(action("y"));
    settle();
    EXPECT_EQ(controller->statusText(), "");
    EXPECT_EQ(actionReasons(), std::vector<std::string>{"y"});
}

// The Actions page in pages: the first with the count, the next after the
// rows shown, a Show More overtaken by a new read dropped, and the export's
// read of every row on the records thread.
TEST_F(RecordsTabControllerTest, TheActionsLogComesInPagesWithItsCount)
{
    ASSERT_TRUE(store->executeStatement("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1200) "
                                        "INSERT INTO actions (at, login, server, what, guid, name, reason, duration, "
                                        "result) SELECT i, 'ann', 's:1', 'kick', 'g', 'P', '', 0, 'ok' FROM n")
                    .ok);
    std::vector<ActionsPage> pages;
    controller->actionsRead.subscribe([&](const ActionsPage &page) { pages.push_back(page); });
    controller->reloadActions({});
    settle();
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].rows.size(), 1000u);
    EXPECT_EQ(pages[0].offset, 0u);
    EXPECT_EQ(pages[0].total, std::optional<std::int64_t>(1200));

    controller->moreActions({}, 1000);
    settle();
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[1].rows.size(), 200u);
    EXPECT_EQ(pages[1].offset, 1000u);
    EXPECT_EQ(pages[1].rows.back().at, 1);
    EXPECT_FALSE(pages[1].total);

    switches.delayMs = 50;
    controller->moreActions({}, 1000);
    controller->reloadActions({});
    settle();
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(pages[2].offset, 0u);

    std::size_t all = 0;
    controller->readAllActions({}, [&](std::vector<ActionRecord> rows, RecordsResult) { all = rows.size(); });
    EXPECT_EQ(all, 0u);
    settle();
    EXPECT_EQ(all, 1200u);
    EXPECT_EQ(switches.callsOnMain, 0);
}

// Lift asks first; while the records are away the lift waits with the other
// changes, the tab's list is the last one read without the lifted ban, and
// it is written once they are back.
TEST_F(RecordsTabControllerTest, ALiftWhileAwayIsAskedShownAndWrittenOnceBack)
{
    records->write(ban("1111"));
    records->write(ban("2222"));
    settle();
    std::vector<ConsoleBan> shown;
    controller->bansRead.subscribe([&](const std::vector<ConsoleBan> &bans) { shown = bans; });
    controller->reload({});
    settle();
    ASSERT_EQ(shown.size(), 2u);
    const ConsoleBan lifted = shown[0].guid == "1111" ? shown[0] : shown[1];

    alerts.answers = {false};
    EXPECT_FALSE(controller->liftBans({lifted}, {}));
    settle();
    EXPECT_EQ(store->activeBans({}, now).size(), 2u);

    switches.down = true;
    alerts.answers = {true};
    EXPECT_TRUE(controller->liftBans({lifted}, {}));
    settle();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].guid, "2222");
    EXPECT_EQ(records->status().waiting, 1u);
    EXPECT_EQ(store->activeBans({}, now).size(), 2u);

    switches.down = false;
    scheduler.advance(1s);
    settle();
    controller->reload({});
    settle();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(store->activeBans({}, now).size(), 1u);
    EXPECT_EQ(store->actions({}).at(0).what, "lift");
}

// A ban another console lifted first: the administrator hears so, as a
// word on the page and not as a refused change.
TEST_F(RecordsTabControllerTest, ABanLiftedByAnotherConsoleFirstIsSaid)
{
    records->write(ban("1111"));
    settle();
    const auto bans = store->activeBans({}, now);
    ASSERT_EQ(bans.size(), 1u);
    ASSERT_TRUE(store->liftBan(bans[0].id, "dan", now).ok); // the other console
    alerts.answers = {true};
    controller->liftBans(bans, {});
    settle();
    EXPECT_EQ(controller->statusText(), "The ban on P1111 was lifted already (by another console, or it ran out).");
    EXPECT_EQ(records->status().refused, "");
    EXPECT_EQ(store->actions({}).size(), 0u) << "no lift is recorded for it";
}

} // namespace
} // namespace vx::test
