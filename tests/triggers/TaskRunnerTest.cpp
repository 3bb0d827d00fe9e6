/*
 * Tests when scheduled tasks run, what they send and what is noted about them, without real time
 * or a network. One manual scheduler drives both the timers and the wall clock, so advancing it
 * makes tasks fall due. Work normally runs at once against a fake server and reports its outcome
 * straight away; a test can hold it back instead to play a run that takes long. The last test goes
 * one level up, to the object that keeps a store and a runner for each server.
 */
#include "triggers/TaskRunner.h"
#include "triggers/TaskServers.h"

#include "fakes/FakeAlerts.h"
#include "fakes/FakeServer.h"
#include "fakes/FileText.h"
#include "triggers/LocalZone.h"
#include "fakes/ManualScheduler.h"
#include "fakes/TempPaths.h"
#include "platform/FileWriter.h"
#include "records/AsyncRecords.h"
#include "records/SociRecordsStore.h"
#include "rotations/MessageRotationPlayer.h"

#include <gtest/gtest.h>

#include <deque>

namespace vx {
namespace {

using namespace std::chrono_literals;
using test::LocalZone;
using Strings = std::vector<std::string>;

std::string say(const std::string &text) { return MessageRotationPlayer::sayCommand(text); }

Task nightlyRestart()
{
    Task task;
    task.name = "Nightly restart";
    task.hour = 5;
    task.action = TaskAction::MapCommand;
    task.argument = "map_restart";
    // The shorter warning is listed first on purpose: the order of sending has to follow the time,
    // not the list.
    task.warnings = {{1, "Restart in {minutes} min"}, {5, "Restart in {minutes} min"}};
    return task;
}

// Also the base for tasks of other kinds: tests change the timing or the action and leave the
// rest, so an unused everyMinutes may remain set.
Task every(int minutes, std::string name = "Ads")
{
    Task task;
    task.name = std::move(name);
    task.when = TaskWhen::EveryMinutes;
    task.everyMinutes = minutes;
    task.action = TaskAction::Command;
    task.argument = "status";
    return task;
}

// The runner is declared last and so destroyed first, while the scheduler, server and records its
// parts refer to still exist.
class TaskRunnerTest : public ::testing::Test {
protected:
    // A runner whose wall clock stands at `wallStart` now.
    void startAt(WallTime wallStart, std::vector<Task> tasks)
    {
        // Takes off the time the scheduler has already run, so wall() gives exactly wallStart now
        // even when a test starts a second runner after moving the clock.
        start = wallStart - scheduler.now();
        runner = std::make_unique<TaskRunner>(TaskRunParts{
            scheduler, [this] { return wall(); },
            [this](TaskWork work, std::function<void(TaskOutcome)> done) {
                // Held work is not run at all yet, so the runner sees a task that has started and
                // not come back. Otherwise the outcome is reported before this call returns.
                if (hold)
                    held.emplace_back(std::move(work), std::move(done));
                else
                    done(work(server));
            },
            "192.0.2.1:28960", records.get(), "ann", [] { return RecordTime(1'700'000'000); }, withMinutes,
            [this](const std::string &name, std::string &error) -> std::optional<BuiltRotation> {
                if (const auto found = rotations.find(name); found != rotations.end())
                    return BuiltRotation{found->second, {}};
                error = "No rotation \"" + name + "\".";
                return std::nullopt;
            }});
        runner->setTasks(std::move(tasks));
    }
    WallTime wall() const { return start + scheduler.now(); }
    // Runs the oldest held work and reports its outcome. The entry leaves the queue first, so work
    // that the report may start is queued behind a clean front. Something must be held when this
    // is called.
    void releaseOne()
    {
        auto [work, done] = std::move(held.front());
        held.pop_front();
        done(work(server));
    }

    test::ManualScheduler scheduler;
    test::FakeServer server;
    test::FakeAlerts alerts;
    test::TempDir dir;
    std::unique_ptr<AsyncRecords> records;
    std::map<std::string, std::string> rotations;
    WallTime start;
    bool hold = false;
    std::deque<std::pair<TaskWork, std::function<void(TaskOutcome)>>> held;
    std::unique_ptr<TaskRunner> runner;
};

// The night the clocks go forward: the restart comes at 05:00 local on both
// nights, its two warnings in order before it each time.
TEST_F(TaskRunnerTest, NightlyRestartWithWarningsInOrderAcrossTheClockChange)
{
    LocalZone zone("Europe/Berlin");
    std::vector<std::string> sentAt;
    // Each command is stamped with the local time and zone at the moment it is sent, so time and
    // order are checked together.
    server.whileSending = [&](const std::string &command) { sentAt.push_back(LocalZone::text(wall()) + " " + command); };
    startAt(LocalZone::at(2026, 3, 28, 4, 50), {nightlyRestart()});

    // Elapsed time, not local time: as one hour is skipped, 04:50 CET plus 24 hours is 05:50 CEST,
    // and the test ends at 06:05. The two restarts are 23 hours apart, so a runner that just added
    // 24 hours would send the second at 06:00.
    scheduler.advance(24h + 15min);
    EXPECT_EQ(sentAt, (Strings{"2026-03-28 04:55 CET " + say("Restart in 5 min"),
                               "2026-03-28 04:59 CET " + say("Restart in 1 min"), "2026-03-28 05:00 CET map_restart",
                               "2026-03-29 04:55 CEST " + say("Restart in 5 min"),
                               "2026-03-29 04:59 CEST " + say("Restart in 1 min"),
                               "2026-03-29 05:00 CEST map_restart"}));
    const TaskState &state = runner->states().at(0);
    EXPECT_EQ(LocalZone::text(*state.lastRun), "2026-03-29 05:00 CEST");
    EXPECT_EQ(LocalZone::text(*state.nextRun), "2026-03-30 05:00 CEST");
    EXPECT_TRUE(state.lastOk);
}

// Started after 05:00 (the console was closed then): nothing runs until the
// next night. Started between the warnings: only the one still to come.
TEST_F(TaskRunnerTest, TimesBeforeTheStartDoNotCount)
{
    LocalZone zone("Europe/Berlin");
    startAt(LocalZone::at(2026, 1, 10, 5, 30), {nightlyRestart()});
    // Ends at 04:30 the next morning, still before the first warning at 04:55, so anything sent
    // would be a late run of the 05:00 that was missed.
    scheduler.advance(23h);
    EXPECT_TRUE(server.sent.empty());
    EXPECT_FALSE(runner->states()[0].lastRun.has_value());
    EXPECT_EQ(LocalZone::text(*runner->states()[0].nextRun), "2026-01-11 05:00 CET");

    // The old runner must go before startAt() moves the shared wall clock, or both would act on
    // it.
    runner.reset();
    startAt(LocalZone::at(2026, 1, 10, 4, 57), {nightlyRestart()});
    // From 04:57 to 05:01: the warning of 04:55 has passed, those of 04:59 and 05:00 are still
    // ahead.
    scheduler.advance(4min);
    EXPECT_EQ(server.sent, (Strings{say("Restart in 1 min"), "map_restart"}));
}

TEST_F(TaskRunnerTest, EveryNMinutesAndMapChanges)
{
    // Keeps its one-minute interval from every(), which must have no effect once the task waits
    // for a map change.
    Task onMap = every(1, "On map");
    onMap.when = TaskWhen::MapChange;
    onMap.argument = "say_team hi";
    Task off = every(1, "Off");
    off.enabled = false;
    startAt(std::chrono::system_clock::from_time_t(1'800'000'000), {every(10), onMap, off});

    // Beats fall at 10, 20 and 30 minutes, so three are sent and the next is due at 40. Neither
    // the map task nor the disabled one adds anything in that time.
    scheduler.advance(35min);
    EXPECT_EQ(server.sent, (Strings{"status", "status", "status"}));
    EXPECT_EQ(*runner->states()[0].nextRun, start + 40min);
    // The overview's reads: the first tells the map, the same map again is no change.
    for (const char *map : {"mp_nuked", "mp_nuked", "", "mp_cracked"})
        runner->noteMap(map);
    EXPECT_EQ(server.sent.back(), "say_team hi");
    EXPECT_EQ(server.count("say_team hi"), 1u);
    // Reports a change directly, with no name to compare, so the task runs once more.
    runner->mapChanged();
    EXPECT_EQ(server.count("say_team hi"), 2u);
    // A disabled task keeps its place in the list of states but is never due.
    EXPECT_FALSE(runner->states()[2].nextRun.has_value());
}

// A run that has not come back when the task is due again is not started a
// second time; the skips are noted, and the next beat after it runs.
TEST_F(TaskRunnerTest, ATaskNeverRunsTwiceAtOnce)
{
    hold = true;
    startAt(std::chrono::system_clock::from_time_t(1'800'000'000), {every(1)});
    // Due at minutes 1, 2 and 3: the first run is held, the other two are skipped and counted.
    scheduler.advance(3min);
    ASSERT_EQ(held.size(), 1u);
    EXPECT_TRUE(runner->states()[0].running);
    EXPECT_EQ(runner->states()[0].skipped, 2);

    // Queued before the release, because the held work only asks the server when it is released.
    // The line break at the end of the reply is not kept in the result.
    server.replies.push_back({RConResultSuccess, "map: mp_nuked\n"});
    releaseOne();
    EXPECT_FALSE(runner->states()[0].running);
    EXPECT_EQ(runner->states()[0].lastResult, "map: mp_nuked");
    // The minute-four beat finds nothing running and starts a new run. The skipped ones are not
    // made up for, or more than one would be held.
    scheduler.advance(1min);
    EXPECT_EQ(held.size(), 1u);
}

TEST_F(TaskRunnerTest, EachRunIsRecordedWithTheTaskAsItsReason)
{
    // Has to come before startAt(), which hands the pointer to the runner.
    records = std::make_unique<AsyncRecords>(
        scheduler, alerts,
        [file = dir.path() / "Records.sqlite"] {
            auto opened = SociRecordsStore::openSQLite(file);
            return AsyncRecords::OpenAttempt{std::move(opened.store), opened.error, {}, false};
        },
        AsyncRecords::Options{});
    LocalZone zone("Europe/Berlin");
    // An empty reply to the restart is what becomes "Done" in the record below.
    server.replyFor["map_restart"] = {RConResultSuccess, ""};
    startAt(LocalZone::at(2026, 1, 10, 4, 59), {nightlyRestart()});
    scheduler.advance(2min);
    // Records are written in the background; without this wait the file might be read before the
    // entry is in it.
    records->waitUntilIdle();

    auto opened = SociRecordsStore::openSQLite(dir.path() / "Records.sqlite");
    ASSERT_TRUE(opened.store) << opened.error;
    const auto actions = opened.store->actions({});
    ASSERT_EQ(actions.size(), 1u); // the warning is no run
    EXPECT_EQ(actions[0].reason, "task: Nightly restart");
    EXPECT_EQ(actions[0].server, "192.0.2.1:28960");
    EXPECT_EQ(actions[0].what, "command");
    EXPECT_EQ(actions[0].login, "ann");
    EXPECT_EQ(actions[0].result, "Done");
}

// What each kind of task sends, and what it refuses before sending anything.
TEST_F(TaskRunnerTest, WhatEachActionSends)
{
    rotations["Small"] = "gametype tdm map mp_nuked";
    const std::filesystem::path config = dir.path() / "night.cfg";
    test::writeFileText(config, "set scr_tdm_scorelimit 50\n");
    server.dvars["scr_tdm_scorelimit"] = "100";
    // No tasks are scheduled here: the work is built and run directly, so the clock plays no part.
    startAt(std::chrono::system_clock::from_time_t(1'800'000'000), {});

    // Clears what the server noted before, so each check sees only its own call. The work is built
    // and called in one expression, while the temporary parts still exist.
    const auto run = [&](TaskAction action, const std::string &argument) {
        Task task = every(1);
        task.action = action;
        task.argument = argument;
        server.sent.clear();
        server.commands.clear();
        server.sets.clear();
        return TaskRunner::workFor(task, TaskRunParts{scheduler, {}, {}, {}, nullptr, {}, {}, withMinutes,
                                                      [this](const std::string &name, std::string &error) {
                                                          std::optional<BuiltRotation> built;
                                                          if (rotations.count(name))
                                                              built = BuiltRotation{rotations[name], {}};
                                                          else
                                                              error = "none";
                                                          return built;
                                                      }})(server);
    };

    EXPECT_TRUE(run(TaskAction::Message, "Hi \"all\"").ok);
    EXPECT_EQ(server.sent, Strings{say("Hi \"all\"")});

    // "status" is a fine command, but not for this kind of action, which accepts only commands
    // that load a map.
    const TaskOutcome notAMap = run(TaskAction::MapCommand, "status");
    EXPECT_FALSE(notAMap.ok);
    EXPECT_NE(notAMap.text.find("loads no map"), std::string::npos);
    EXPECT_TRUE(server.sent.empty());

    // No rotation is called "Big", so the builder returns nothing and the run fails before a
    // single command is sent.
    EXPECT_FALSE(run(TaskAction::MapRotation, "Big").ok);
    EXPECT_TRUE(server.commands.empty());
    const TaskOutcome set = run(TaskAction::MapRotation, "Small");
    EXPECT_TRUE(set.ok) << set.text;
    // Setting the rotation is not enough: the last thing sent moves the server on to it.
    EXPECT_EQ(server.sent.back(), "map_rotate");

    const TaskOutcome loaded = run(TaskAction::ConfigFile, config.string());
    EXPECT_TRUE(loaded.ok) << loaded.text;
    // The line from the file reaches the server as one set with name and value. The server holds
    // 100 beforehand, so 50 is a real change.
    EXPECT_EQ(server.sets, (std::vector<std::pair<std::string, std::string>>{{"scr_tdm_scorelimit", "50"}}));
    EXPECT_FALSE(run(TaskAction::ConfigFile, (dir.path() / "missing.cfg").string()).ok);
}

// The program's tasks by server: what one console saved, the next one runs
// on that server alone, and a server no longer named runs nothing.
TEST(TaskServers, EachServerRunsItsOwnSavedTasks)
{
    test::ManualScheduler scheduler;
    test::FakeAlerts alerts;
    test::TempDir dir;
    AtomicFileWriter writer;
    std::map<std::string, Strings> sent;
    const WallTime start = std::chrono::system_clock::from_time_t(1'800'000'000);
    const auto partsFor = [&](const std::string &identity) {
        return TaskRunParts{scheduler, [&] { return start + scheduler.now(); },
                            [&sent, identity](TaskWork work, std::function<void(TaskOutcome)> done) {
                                test::FakeServer server;
                                done(work(server));
                                sent[identity].insert(sent[identity].end(), server.sent.begin(), server.sent.end());
                            },
                            {}, nullptr, {}, {}, withMinutes, {}};
    };
    {
        // The first console. It goes at the end of this block without the clock having moved, so
        // only its saved file is left for the next one.
        TaskServers servers(dir.path(), writer, alerts, partsFor);
        servers.setServers({"192.0.2.1:28960", "192.0.2.2:28960"});
        ASSERT_TRUE(servers.save("192.0.2.1:28960", {every(10)}));
        // This server was not among those named, so there is no store to save to.
        EXPECT_FALSE(servers.save("192.0.2.9:28960", {every(10)}));
    }
    TaskServers servers(dir.path(), writer, alerts, partsFor);
    servers.setServers({"192.0.2.1:28960", "192.0.2.2:28960"});
    EXPECT_EQ(servers.store("192.0.2.1:28960")->tasks(), std::vector<Task>{every(10)});
    scheduler.advance(10min);
    // The second server has no entry at all, which means no work was ever started for it.
    EXPECT_EQ(sent, (std::map<std::string, Strings>{{"192.0.2.1:28960", {"status"}}}));
    servers.setServers({"192.0.2.2:28960"});
    EXPECT_EQ(servers.runner("192.0.2.1:28960"), nullptr);
    // Three more beats would have come due in this time; the count stays at the one sent before
    // the server was dropped.
    scheduler.advance(30min);
    EXPECT_EQ(sent["192.0.2.1:28960"].size(), 1u);
    EXPECT_TRUE(alerts.shown.empty());
}

} // namespace
} // namespace vx
