/*
 * Ties the kinds and actions of a task to their fixed names and judges whether a task can be kept.
 * Both directions of lookup read the same two tables, so a name given out is also understood when
 * it comes back.
 */
#include "triggers/Task.h"

#include "base/TextUtils.h"

#include <algorithm>
#include <utility>

namespace vx {

namespace {

// These names are stored in the task files, so changing one makes files that hold the old name
// unreadable.
constexpr std::pair<TaskWhen, const char *> kWhenNames[] = {
    {TaskWhen::TimeOfDay, "time of day"},
    {TaskWhen::EveryMinutes, "every"},
    {TaskWhen::MapChange, "map change"},
};
constexpr std::pair<TaskAction, const char *> kActionNames[] = {
    {TaskAction::Command, "command"},         {TaskAction::Message, "message"},
    {TaskAction::MapCommand, "map command"},  {TaskAction::MapRotation, "map rotation"},
    {TaskAction::ConfigFile, "config"},
};

// A value that is not in the table gives an empty name, not a null pointer.
template <typename Enum, std::size_t N>
const char *nameOf(const std::pair<Enum, const char *> (&names)[N], Enum value)
{
    for (const auto &[each, name] : names)
        if (each == value)
            return name;
    return "";
}

// On an unknown name `value` keeps what it held.
template <typename Enum, std::size_t N>
bool valueOf(const std::pair<Enum, const char *> (&names)[N], const std::string &name, Enum &value)
{
    for (const auto &[each, eachName] : names)
        if (name == eachName) {
            value = each;
            return true;
        }
    return false;
}

} // namespace

const char *taskWhenName(TaskWhen when) { return nameOf(kWhenNames, when); }
const char *taskActionName(TaskAction action) { return nameOf(kActionNames, action); }
bool taskWhenFromName(const std::string &name, TaskWhen &when) { return valueOf(kWhenNames, name, when); }
bool taskActionFromName(const std::string &name, TaskAction &action) { return valueOf(kActionNames, name, action); }

// Gives the first problem found, in the order of the checks. Hour, minute and weekdays count only
// for a TimeOfDay task, and the interval only for EveryMinutes, so leftovers in unused fields do
// no harm.
std::string taskProblem(const Task &task)
{
    if (trimmed(task.name, " \t").empty())
        return "A task needs a name.";
    if (task.when == TaskWhen::TimeOfDay) {
        if (task.hour < 0 || task.hour > 23 || task.minute < 0 || task.minute > 59)
            return "The time of day of \"" + task.name + "\" is no time.";
        if (std::none_of(task.weekdays.begin(), task.weekdays.end(), [](bool day) { return day; }))
            return "\"" + task.name + "\" runs on no day.";
    }
    // 7 * 24 * 60 is 10080, one week: 10080 passes, 10081 and 0 do not.
    if (task.when == TaskWhen::EveryMinutes && (task.everyMinutes < 1 || task.everyMinutes > 7 * 24 * 60))
        return "\"" + task.name + "\" must run every 1 to 10080 minutes.";
    for (const auto &warning : task.warnings)
        if (warning.minutes < 1 || warning.minutes > 24 * 60)
            return "A warning of \"" + task.name + "\" must come 1 to 1440 minutes before it.";
    if (trimmed(task.argument, " \t").empty())
        return "\"" + task.name + "\" has nothing to do.";
    return {};
}

} // namespace vx
