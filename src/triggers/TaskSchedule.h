#pragma once

#include "triggers/Task.h"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace vx {

using WallTime = std::chrono::system_clock::time_point;

// The first instant after `after` at which the local time of day is
// `hour`:`minute` on one of `weekdays` (the system's time zone, TZ and
// all). A time that does not exist that day (the clocks go forward over it)
// is the first instant after the gap; a time that occurs twice (the clocks go
// back) counts once, at its first occurrence.
WallTime nextTimeOfDay(int hour, int minute, const std::array<bool, 7> &weekdays, WallTime after);

// When a timed task is next due after `after`: a time of day as above, or
// the next beat of every N minutes counted from `anchor`. None for a task
// that runs at map changes.
std::optional<WallTime> nextDue(const Task &task, WallTime anchor, WallTime after);

// One warning before a run, at `at`.
struct DueWarning {
    WallTime at;
    int minutes = 0;
    std::string message;
};
// The task's warnings before a run at `due` that still lie after `now`,
// earliest first (so the warning of most minutes first).
std::vector<DueWarning> warningsBefore(const Task &task, WallTime due, WallTime now);

// The text a warning sends: "{minutes}" replaced by the minutes.
std::string withMinutes(const std::string &message, int minutes);

} // namespace vx
