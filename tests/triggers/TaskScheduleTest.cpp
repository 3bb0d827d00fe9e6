/*
 * Checks when a scheduled task runs next, which warnings are still ahead of a run, and how both
 * read as text. The schedule tests pass fixed start times to the scheduling functions and compare
 * the results as time points or as wall-clock texts. Tests that depend on local time set up a
 * LocalZone for Berlin before they build or print a time. The interval and warning tests work with
 * offsets from one instant and need no zone.
 */
#include "triggers/TaskSchedule.h"
#include "triggers/TaskText.h"

#include "triggers/LocalZone.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

using test::LocalZone;
using namespace std::chrono_literals;

// Index 0 is Sunday and index 6 Saturday; the weekday tests below rely on this order.
constexpr std::array<bool, 7> kEveryDay{true, true, true, true, true, true, true};

// The runs of a time of day from `from`, one after the other, as wall-clock texts.
std::vector<std::string> runs(int hour, int minute, WallTime from, int count,
                              const std::array<bool, 7> &days = kEveryDay)
{
    std::vector<std::string> texts;
    for (int i = 0; i < count; ++i) {
        // Each result becomes the next start, so a search that could return its own start would
        // show up as a repeated text.
        from = nextTimeOfDay(hour, minute, days, from);
        texts.push_back(LocalZone::text(from));
    }
    return texts;
}

// In Berlin the clocks go forward from 02:00 to 03:00 on 29 March 2026 and
// back from 03:00 to 02:00 on 25 October 2026.
TEST(TaskSchedule, NightlyTimeKeepsToTheLocalClockAcrossBothChanges)
{
    LocalZone zone("Europe/Berlin");
    // The start lies an hour past that day's 05:00, so the first result falls on the morning of
    // the change itself.
    EXPECT_EQ(runs(5, 0, LocalZone::at(2026, 3, 28, 6, 0), 2),
              (std::vector<std::string>{"2026-03-29 05:00 CEST", "2026-03-30 05:00 CEST"}));
    // A plain step of 24 hours from 05:00 CEST on the 24th would end at 04:00 CET on the 25th.
    EXPECT_EQ(runs(5, 0, LocalZone::at(2026, 10, 24, 6, 0), 2),
              (std::vector<std::string>{"2026-10-25 05:00 CET", "2026-10-26 05:00 CET"}));
    // Exactly 23 and 25 hours apart on the nights of the changes.
    EXPECT_EQ(LocalZone::at(2026, 3, 29, 5, 0) - LocalZone::at(2026, 3, 28, 5, 0), 23h);
}

TEST(TaskSchedule, TimeInTheSpringGapRunsAtTheFirstMomentAfterIt)
{
    LocalZone zone("Europe/Berlin");
    // The 03:00 of the first night is fed back as the next start, yet the second run is at 02:30
    // again: the shift must not carry over to later days.
    EXPECT_EQ(runs(2, 30, LocalZone::at(2026, 3, 28, 12, 0), 3),
              (std::vector<std::string>{"2026-03-29 03:00 CEST", "2026-03-30 02:30 CEST", "2026-03-31 02:30 CEST"}));
}

TEST(TaskSchedule, TimeThatOccursTwiceRunsOnce)
{
    LocalZone zone("Europe/Berlin");
    const WallTime first = LocalZone::at(2026, 10, 25, 2, 30, 1); // summer time
    EXPECT_EQ(nextTimeOfDay(2, 30, kEveryDay, LocalZone::at(2026, 10, 24, 12, 0)), first);
    // After the first 02:30 the next is the following night's, not the second 02:30 an hour on.
    EXPECT_EQ(LocalZone::text(nextTimeOfDay(2, 30, kEveryDay, first)), "2026-10-26 02:30 CET");
}

TEST(TaskSchedule, OnlyChosenWeekdaysAndOnlyLaterTimes)
{
    LocalZone zone("Europe/Berlin");
    // The empty braces set all seven days to false, so Saturday is the only day left on.
    std::array<bool, 7> saturdays{};
    saturdays[6] = true;
    // Thursday 1 January 2026, 06:00: the next Saturdays at 05:00.
    EXPECT_EQ(runs(5, 0, LocalZone::at(2026, 1, 1, 6, 0), 2, saturdays),
              (std::vector<std::string>{"2026-01-03 05:00 CET", "2026-01-10 05:00 CET"}));
    // The very minute is not "after" itself.
    EXPECT_EQ(LocalZone::text(nextTimeOfDay(5, 0, kEveryDay, LocalZone::at(2026, 1, 1, 5, 0))),
              "2026-01-02 05:00 CET");
}

TEST(TaskSchedule, EveryNMinutesCountsFromTheAnchor)
{
    Task task;
    task.when = TaskWhen::EveryMinutes;
    task.everyMinutes = 15;
    // The instant itself does not matter, as each expected time is an offset from it.
    const WallTime anchor = std::chrono::system_clock::from_time_t(1'000'000);
    EXPECT_EQ(nextDue(task, anchor, anchor), anchor + 15min);
    // A start that falls exactly on a run gives the following run, 30 and not 15.
    EXPECT_EQ(nextDue(task, anchor, anchor + 15min), anchor + 30min);
    // After 44 minutes two intervals are complete, so the third ends at 45. Counting from the
    // current time would give 59.
    EXPECT_EQ(nextDue(task, anchor, anchor + 44min), anchor + 45min);
    task.when = TaskWhen::MapChange;
    // A map change has no time on the clock, so there is no next due time to return.
    EXPECT_EQ(nextDue(task, anchor, anchor), std::nullopt);
}

TEST(TaskSchedule, WarningsStillToComeEarliestFirst)
{
    Task task;
    // Listed by rising minutes, which is latest first on the clock; the result has to turn this
    // round and put 5 before 1.
    task.warnings = {{1, "in 1"}, {5, "in 5"}, {10, "in 10"}};
    const WallTime due = std::chrono::system_clock::from_time_t(1'000'000);
    const auto warnings = warningsBefore(task, due, due - 7min);
    // Must be an ASSERT: with fewer entries the indexing below would read past the end.
    ASSERT_EQ(warnings.size(), 2u); // the ten-minute one lies in the past
    EXPECT_EQ(warnings[0].minutes, 5);
    EXPECT_EQ(warnings[0].at, due - 5min);
    EXPECT_EQ(warnings[1].minutes, 1);
}

TEST(TaskSchedule, WithMinutesReplacesEveryPlaceholder)
{
    EXPECT_EQ(withMinutes("Restart in {minutes} min", 5), "Restart in 5 min");
    EXPECT_EQ(withMinutes("{minutes}/{minutes}", 1), "1/1");
    EXPECT_EQ(withMinutes("{minute} stays", 1), "{minute} stays");
}

TEST(TaskText, WhenAndLastRunInWords)
{
    Task task;
    // Only the hour is set, so this also fixes the defaults of a new Task: a time of day, minute
    // 0, every weekday.
    task.hour = 5;
    EXPECT_EQ(taskWhenText(task), "Every day at 05:00");
    // Sunday comes first in the array but last in the text.
    task.weekdays = {true, false, false, true, false, false, true};
    task.minute = 7;
    EXPECT_EQ(taskWhenText(task), "Wed, Sat, Sun at 05:07");
    task.when = TaskWhen::EveryMinutes;
    task.everyMinutes = 10;
    EXPECT_EQ(taskWhenText(task), "Every 10 minutes");
    task.when = TaskWhen::MapChange;
    EXPECT_EQ(taskWhenText(task), "At each map change");
    task.action = TaskAction::MapCommand;
    task.argument = "map_restart";
    EXPECT_EQ(taskWhatText(task), "Map command: map_restart");

    LocalZone zone("Europe/Berlin");
    TaskState state;
    EXPECT_EQ(taskLastRunText(state), "Never");
    state.lastRun = LocalZone::at(2026, 3, 29, 5, 0);
    state.lastResult = "Done";
    EXPECT_EQ(taskLastRunText(state), "2026-03-29 05:00:00 \u2014 Done");
    // The running state takes the place of the result, though lastResult still holds "Done".
    state.running = true;
    state.skipped = 2;
    EXPECT_EQ(taskLastRunText(state), "2026-03-29 05:00:00 \u2014 running (skipped 2 times while running)");
}

} // namespace
} // namespace vx
