#pragma once

#include "triggers/Task.h"
#include "triggers/TaskRunner.h"

#include <string>

namespace vx {

// What the Triggers tab shows of a task, in words.

// "Every day at 05:00", "Mon, Wed, Sat at 21:30", "Every 10 minutes",
// "At each map change".
std::string taskWhenText(const Task &task);
// "Map command: map_restart", "Message: Hello", "Config: /srv/night.cfg"…
std::string taskWhatText(const Task &task);
// "Never", or the last run's local time and result ("2026-03-29 05:00:00 — Done"),
// "running" while it goes and the runs it skipped meanwhile.
std::string taskLastRunText(const TaskState &state);

} // namespace vx
