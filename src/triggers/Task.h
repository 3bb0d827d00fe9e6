#pragma once

#include <array>
#include <string>
#include <vector>

namespace vx {

// When a task runs.
enum class TaskWhen {
    TimeOfDay,    // at `hour`:`minute` local time on the chosen weekdays
    EveryMinutes, // every `everyMinutes` minutes from the time the schedule starts
    MapChange,    // at each map change the console notices
};

// What a task does with its `argument`.
enum class TaskAction {
    Command,     // a console command, as typed
    Message,     // a message to every player (say)
    MapCommand,  // a command that loads a map ("map_restart", "map mp_nuked")
    MapRotation, // setting the named map rotation
    ConfigFile,  // loading the configuration file at the path
};

// A message sent `minutes` before a timed run; "{minutes}" in it stands for them.
struct TaskWarning {
    int minutes = 0;
    std::string message;

    bool operator==(const TaskWarning &) const = default;
};

struct Task {
    std::string name; // "Nightly restart"
    bool enabled = true;
    TaskWhen when = TaskWhen::TimeOfDay;
    int hour = 0;
    int minute = 0;
    // Sunday first, as struct tm counts them.
    std::array<bool, 7> weekdays{true, true, true, true, true, true, true};
    int everyMinutes = 60;
    TaskAction action = TaskAction::Command;
    std::string argument;
    std::vector<TaskWarning> warnings; // only for timed tasks

    bool operator==(const Task &) const = default;
};

// The names the file keeps and the tab shows: "time of day", "every", "map change";
// "command", "message", "map command", "map rotation", "config".
const char *taskWhenName(TaskWhen when);
const char *taskActionName(TaskAction action);
bool taskWhenFromName(const std::string &name, TaskWhen &when);
bool taskActionFromName(const std::string &name, TaskAction &action);

// Why the task cannot be kept as it stands, or empty: a name, a time, an
// interval or an argument out of range.
std::string taskProblem(const Task &task);

} // namespace vx
