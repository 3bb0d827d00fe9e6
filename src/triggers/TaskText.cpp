/*
 * Builds the words shown for a task from its settings and from its runner's state. Each function
 * depends only on its argument and the system's time zone.
 */
#include "triggers/TaskText.h"

#include <cstdio>
#include <ctime>

namespace vx {

namespace {

std::string clockText(int hour, int minute)
{
    // Room for five characters and the terminator: 5 and 0 give "05:00". Anything longer is cut by
    // snprintf.
    char text[8];
    std::snprintf(text, sizeof text, "%02d:%02d", hour, minute);
    return text;
}

std::string localTimeText(WallTime when)
{
    const std::time_t t = std::chrono::system_clock::to_time_t(when);
    std::tm local{};
    ::localtime_r(&t, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

} // namespace

std::string taskWhenText(const Task &task)
{
    switch (task.when) {
    case TaskWhen::EveryMinutes:
        return task.everyMinutes == 1 ? "Every minute" : "Every " + std::to_string(task.everyMinutes) + " minutes";
    case TaskWhen::MapChange:
        return "At each map change";
    case TaskWhen::TimeOfDay:
        break;
    }
    // Sunday comes first because weekdays is indexed like tm_wday, where Sunday is 0.
    static constexpr const char *kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    std::string days;
    int count = 0;
    // Monday first, as the week is read.
    for (const int day : {1, 2, 3, 4, 5, 6, 0})
        if (task.weekdays[static_cast<std::size_t>(day)]) {
            // The count is zero only for the first chosen day, so that one gets no comma: days 1
            // and 3 give "Mon, Wed".
            days += (count++ ? ", " : "") + std::string(kDays[day]);
        }
    if (count == 7)
        days = "Every day";
    return days + " at " + clockText(task.hour, task.minute);
}

std::string taskWhatText(const Task &task)
{
    static constexpr const char *kLabels[] = {"Command", "Message", "Map command", "Map rotation", "Config"};
    // The label is picked by the action's numeric value, so kLabels must keep the order of
    // TaskAction.
    return std::string(kLabels[static_cast<int>(task.action)]) + ": " + task.argument;
}

std::string taskLastRunText(const TaskState &state)
{
    std::string text;
    if (!state.lastRun)
        text = "Never";
    else if (state.running)
        text = localTimeText(*state.lastRun) + " \u2014 running";
    else
        text = localTimeText(*state.lastRun) + " \u2014 " + (state.lastResult.empty() ? "Done" : state.lastResult);
    // Added to whichever text was chosen above; one skip gives " (skipped 1 time while running)".
    if (state.skipped > 0)
        text += " (skipped " + std::to_string(state.skipped) + (state.skipped == 1 ? " time" : " times") +
                " while running)";
    return text;
}

} // namespace vx
