// Commands to several servers at once against simulated servers over real
// UDP on 127.0.0.1, each with the engine's 500 ms request spacing; the
// results reach the test's main thread through the manual scheduler.
#include "overview/fleet/FleetActions.h"

#include "SimThread.h"
#include "fakes/FakeAlerts.h"
#include "fakes/ManualScheduler.h"
#include "fakes/TempPaths.h"
#include "records/AsyncRecords.h"
#include "records/SociRecordsStore.h"
#include "transport/ServerQueues.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>

namespace vx::test {
namespace {

using Strings = std::vector<std::string>;
using Stage = FleetServerReport::Stage;
using Clock = std::chrono::steady_clock;

constexpr const char *kPassword = "simsecret";
constexpr RecordTime kNow = 1'700'000'000;

class FleetSimTest : public ::testing::Test {
protected:
    ~FleetSimTest() override
    {
        run.reset();
        records.reset();
    }

    // Starts a simulated server guarded by `password`.
    void startServer(const std::string &password = kPassword, SimConfig config = {})
    {
        auto sim = std::make_unique<SimThread>(std::move(config), SimState::makeDefault(password));
        ASSERT_TRUE(sim->ok()) << sim->error();
        sims.push_back(std::move(sim));
    }
    FleetTarget target(std::size_t i, const std::string &password = kPassword) const
    {
        return {"S" + std::to_string(i), "127.0.0.1", sims[i]->port(), password, {}};
    }
    std::vector<FleetTarget> allTargets() const
    {
        std::vector<FleetTarget> targets;
        for (std::size_t i = 0; i < sims.size(); ++i)
            targets.push_back(target(i));
        return targets;
    }
    std::string address(std::size_t i) const { return "127.0.0.1:" + std::to_string(sims[i]->port()); }

    // Starts the run and turns the main loop until it has ended; notes when
    // each server's report came in, counted from the start.
    void runToEnd(std::unique_ptr<FleetRun> made, std::chrono::milliseconds limit = std::chrono::seconds(30))
    {
        run = std::move(made);
        finishedAfter.assign(run->reports().size(), {});
        const auto started = Clock::now();
        run->changed().subscribe([this, started](std::size_t index) {
            EXPECT_TRUE(scheduler.isMainThread());
            if (run->reports()[index].finished() && finishedAfter[index] == Clock::duration{})
                finishedAfter[index] = Clock::now() - started;
        });
        run->ended().subscribe([this] { ++endsTold; });
        run->start();
        ASSERT_TRUE(scheduler.settle([this] { return endsTold > 0; }, limit));
        EXPECT_EQ(endsTold, 1);
    }

    // What a server ran, its notes left out.
    Strings ran(std::size_t i) const
    {
        Strings lines;
        for (const auto &line : sims[i]->server().transcriptLines())
            if (line.rfind('#', 0) != 0)
                lines.push_back(line);
        return lines;
    }
    // What it ran after the attach's read, which is its first request.
    Strings ranAfterAttach(std::size_t i) const
    {
        const Strings lines = ran(i);
        return lines.empty() ? lines : Strings(lines.begin() + 1, lines.end());
    }
    std::string simValue(std::size_t i, const std::string &name) const
    {
        std::string value;
        sims[i]->server().inspect([&](const SimState &state) { value = state.value(name); });
        return value;
    }

    // The actions recorded, oldest first.
    std::vector<ActionRecord> recorded()
    {
        records->waitUntilIdle();
        auto opened = SociRecordsStore::openSQLite(dir.path() / "Records.sqlite");
        EXPECT_TRUE(opened.store) << opened.error;
        auto actions = opened.store->actions({});
        // In the order of the servers.
        const auto place = [this](const ActionRecord &action) {
            for (std::size_t i = 0; i < sims.size(); ++i)
                if (action.server == address(i))
                    return i;
            return sims.size();
        };
        std::sort(actions.begin(), actions.end(),
                  [&](const ActionRecord &a, const ActionRecord &b) { return place(a) < place(b); });
        return actions;
    }

    std::vector<std::unique_ptr<SimThread>> sims;
    FakeAlerts alerts;
    ManualScheduler scheduler;
    ServerQueues queues;
    TempDir dir;
    std::unique_ptr<AsyncRecords> records = std::make_unique<AsyncRecords>(
        scheduler, alerts,
        [file = dir.path() / "Records.sqlite"] {
            auto opened = SociRecordsStore::openSQLite(file);
            return AsyncRecords::OpenAttempt{std::move(opened.store), opened.error, {}, false};
        },
        AsyncRecords::Options{});
    FleetParts parts{scheduler, queues.exchange(), nullptr, records.get(), "ann", [] { return kNow; }};
    std::unique_ptr<FleetRun> run;
    std::vector<Clock::duration> finishedAfter;
    int endsTold = 0;
};

// Each server runs the command once and its reply comes back on its own; a
// server that does not answer fails alone, and the others do not wait for it
// nor for each other.
TEST_F(FleetSimTest, RunCommandRepliesPerServerAndASilentOneHoldsNoOther)
{
    startServer();
    startServer();
    SimConfig silent;
    silent.faults.ignoreFirst = 1000;
    startServer(kPassword, silent);

    runToEnd(runCommandRun(parts, allTargets(), "status"));
    const auto &reports = run->reports();
    for (std::size_t i : {0u, 1u}) {
        EXPECT_EQ(reports[i].stage, Stage::Done) << reports[i].text;
        EXPECT_NE(reports[i].text.find("map: mp_"), std::string::npos) << reports[i].text;
        EXPECT_EQ(reports[i].server, address(i));
        EXPECT_EQ(ranAfterAttach(i), Strings{"status"});
    }
    EXPECT_EQ(reports[2].stage, Stage::Failed);
    EXPECT_FALSE(reports[2].text.empty());

    // In parallel: the answering two came in before the silent one gave up,
    // each about as soon as the other.
    const auto slowerGood = std::max(finishedAfter[0], finishedAfter[1]);
    const auto fasterGood = std::min(finishedAfter[0], finishedAfter[1]);
    EXPECT_LT(slowerGood, finishedAfter[2]);
    EXPECT_LT(slowerGood, fasterGood * 7 / 4);

    // Recorded where it ran; the silent server got nothing.
    const auto actions = recorded();
    ASSERT_EQ(actions.size(), 2u);
    for (std::size_t i : {0u, 1u}) {
        EXPECT_EQ(actions[i].server, address(i));
        EXPECT_EQ(actions[i].what, "command");
        EXPECT_EQ(actions[i].reason, "status");
        EXPECT_EQ(actions[i].login, "ann");
        EXPECT_EQ(actions[i].at, kNow);
        EXPECT_EQ(actions[i].result, reports[i].text);
    }
}

// One server named twice (by address and by name) is sent to once; a saved
// entry without a password or with a wrong one fails without the command.
TEST_F(FleetSimTest, EachServerOnceAndUnusableEntriesFailAlone)
{
    startServer();
    startServer();
    FleetTarget again = target(0);
    again.label = "S0 by name";
    again.host = "localhost";
    FleetTarget noPassword = target(1);
    noPassword.label = "S1 without password";
    noPassword.unusable = "No password is saved for this server.";
    const std::vector<FleetTarget> targets{target(0), again, noPassword, target(1, "wrong")};

    runToEnd(runCommandRun(parts, targets, "say hello"));
    const auto &reports = run->reports();
    EXPECT_EQ(reports[0].stage, Stage::Done);
    EXPECT_EQ(reports[1].stage, Stage::Cancelled);
    EXPECT_EQ(reports[1].text, "The same server as \"S0\": sent there once.");
    EXPECT_EQ(reports[2].stage, Stage::Failed);
    EXPECT_EQ(reports[2].text, noPassword.unusable);
    EXPECT_EQ(reports[3].stage, Stage::Failed);
    EXPECT_EQ(reports[3].text, "Invalid Password.");
    EXPECT_EQ(ranAfterAttach(0), Strings{"say hello"});
    EXPECT_EQ(ran(1), Strings{}) << "a wrong password runs nothing";
    EXPECT_EQ(recorded().size(), 1u);
}

// The outcome rule decides: a command the engine refuses failed, and is
// recorded so.
TEST_F(FleetSimTest, ARefusedCommandFailsWithTheEnginesWords)
{
    startServer();
    runToEnd(runCommandRun(parts, allTargets(), "nosuchcommand"));
    EXPECT_EQ(run->reports()[0].stage, Stage::Failed);
    EXPECT_EQ(run->reports()[0].text, "Unknown command \"nosuchcommand\"");
    EXPECT_EQ(ranAfterAttach(0), Strings{"nosuchcommand"});
    const auto actions = recorded();
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(actions[0].result, "failed: Unknown command \"nosuchcommand\"");
}

// Quotes and semicolons stay inside the one say: the server runs nothing else.
TEST_F(FleetSimTest, SendMessageGoesOutInTheSafeForm)
{
    startServer();
    startServer();
    const std::string message = "^1hi\"; quit; say \"again";
    ASSERT_FALSE(messageRefusal(message, allTargets()));
    runToEnd(sendMessageRun(parts, allTargets(), message));
    for (std::size_t i : {0u, 1u}) {
        EXPECT_EQ(run->reports()[i].stage, Stage::Done) << run->reports()[i].text;
        EXPECT_EQ(ranAfterAttach(i), Strings{"say \"^1hi'; quit; say 'again\""});
    }
    const auto actions = recorded();
    ASSERT_EQ(actions.size(), 2u);
    EXPECT_EQ(actions[0].what, "say");
    EXPECT_EQ(actions[0].reason, message);
}

TEST(FleetRefusals, EmptyOrOverlongTextsAreRefusedBeforeAnythingGoesOut)
{
    const std::vector<FleetTarget> targets{{"short", "h", 1, "pw", {}},
                                           {"long", "h", 2, std::string(100, 'p'), {}},
                                           {"unused", "h", 3, std::string(900, 'p'), "No password is saved."}};
    struct Case {
        const char *name;
        std::string text;
        std::optional<std::string> refusal;
    };
    // "say " and two quotes around the message, a blank after the password.
    const std::size_t fitsShort = 1023 - 2 - 1 - 6;
    const Case cases[] = {
        {"empty", "  ", "Type the message to send."},
        {"fits", std::string(fitsShort - 98, 'm'), std::nullopt},
        {"too long for the long password", std::string(fitsShort - 97, 'm'),
         "The message is too long for \"long\": its request takes 1024 bytes, 1 more than the 1023 the server "
         "takes. Nothing was sent."},
    };
    for (const auto &c : cases)
        EXPECT_EQ(messageRefusal(c.text, targets), c.refusal) << c.name;
    EXPECT_EQ(commandRefusal("", targets), "Type the command to run.");
    EXPECT_FALSE(commandRefusal("status", targets));
}

TEST(FleetTargets, SavedEntriesByLabelEachOnceAndWhatCannotBeUsedSaysWhy)
{
    const SavedServerList saved{{"ok", {"a.example", "28960", "pw"}},
                                {"no password", {"b.example", "28961", std::nullopt}},
                                {"bad port", {"c.example", "70000", "pw"}}};
    const auto targets = fleetTargets({"ok", "gone", "no password", "ok", "bad port"}, saved);
    const std::vector<FleetTarget> expected{
        {"ok", "a.example", 28960, "pw", {}},
        {"gone", {}, 0, {}, "The saved server \"gone\" is no longer in the list."},
        {"no password", "b.example", 28961, {}, "No password is saved for this server."},
        {"bad port", "c.example", 0, "pw", "The saved port '70000' is invalid."},
    };
    EXPECT_EQ(targets, expected);
}

// Both loads run at once, each with its own progress line; one Cancel stops
// both after the request each is sending, and each says what it did.
TEST_F(FleetSimTest, LoadConfigOnTwoServersThenCancelStopsBoth)
{
    startServer();
    startServer();
    // Five settings too long to share a request: five requests each.
    std::string text;
    for (const char *name : {"g_motd", "ui_motd", "sv_wwwBaseURL", "ui_hostname", "g_log"})
        text += std::string(name) + " \"" + std::string(600, 'x') + "\"\n";

    run = loadConfigRun(parts, allTargets(), "big.cfg", text);
    std::map<std::size_t, int> progressed;
    bool cancelled = false;
    run->changed().subscribe([&](std::size_t index) {
        const FleetServerReport &report = run->reports()[index];
        if (report.text.rfind("1 of 5 settings", 0) == 0)
            ++progressed[index];
        if (!cancelled && progressed.size() == 2) {
            cancelled = true;
            run->cancel();
        }
    });
    run->ended().subscribe([&] { ++endsTold; });
    run->start();
    ASSERT_TRUE(scheduler.settle([&] { return endsTold > 0; }, std::chrono::seconds(40)));
    ASSERT_TRUE(cancelled);
    for (std::size_t i : {0u, 1u}) {
        const FleetServerReport &report = run->reports()[i];
        EXPECT_EQ(report.stage, Stage::Cancelled) << report.text;
        EXPECT_NE(report.text.find(" of 5 settings set"), std::string::npos) << report.text;
        EXPECT_NE(report.text.find("not sent after the load was stopped"), std::string::npos) << report.text;
        EXPECT_GT(report.progressMax, 0);
        const auto requests = ranAfterAttach(i).size();
        EXPECT_GE(requests, 1u);
        EXPECT_LT(requests, 5u) << "stopped before the end";
    }
    const auto actions = recorded();
    ASSERT_EQ(actions.size(), 2u);
    EXPECT_EQ(actions[0].what, "config");
    EXPECT_EQ(actions[0].reason, "big.cfg");
    EXPECT_EQ(actions[0].result, run->reports()[0].text);
}

TEST_F(FleetSimTest, LoadConfigToTheEndSaysWhatEachServerTook)
{
    startServer();
    startServer();
    runToEnd(loadConfigRun(parts, allTargets(), "small.cfg", "g_motd \"Welcome\"\nsv_nosuchdvar \"1\"\n"));
    for (std::size_t i : {0u, 1u}) {
        const FleetServerReport &report = run->reports()[i];
        EXPECT_EQ(report.stage, Stage::Failed);
        EXPECT_EQ(report.text, "1 of 2 settings set; 1 refused");
        EXPECT_NE(report.details.find("sv_nosuchdvar"), std::string::npos) << report.details;
        EXPECT_EQ(simValue(i, "g_motd"), "Welcome");
    }
}

// The Maps tab's Set on each server; one whose request would pass its limit
// (a longer password) gets nothing at all.
TEST_F(FleetSimTest, SetMapRotationSetsEachServerThatTakesIt)
{
    const std::string longPassword(500, 'p');
    startServer();
    startServer();
    startServer(longPassword);
    BuiltRotation built{"gametype tdm map mp_nuked gametype dm map mp_array", {}};
    while (built.text.size() < 600)
        built.text += " gametype tdm map mp_array";

    std::vector<FleetTarget> targets = allTargets();
    targets[2].password = longPassword;
    runToEnd(setMapRotationRun(parts, targets, "Evening", built), std::chrono::seconds(60));
    for (std::size_t i : {0u, 1u}) {
        EXPECT_EQ(run->reports()[i].stage, Stage::Done) << run->reports()[i].text;
        EXPECT_EQ(simValue(i, "sv_mapRotation"), built.text);
        EXPECT_EQ(ranAfterAttach(i).back(), "map_rotate");
    }
    EXPECT_EQ(run->reports()[2].stage, Stage::Failed);
    EXPECT_NE(run->reports()[2].text.find("Nothing was sent"), std::string::npos) << run->reports()[2].text;
    EXPECT_EQ(ranAfterAttach(2), Strings{});

    const auto actions = recorded();
    ASSERT_EQ(actions.size(), 2u);
    EXPECT_EQ(actions[0].what, "maprotation");
    EXPECT_EQ(actions[0].reason, "Evening");
}

} // namespace
} // namespace vx::test
