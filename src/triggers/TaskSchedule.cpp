#include "triggers/TaskSchedule.h"

#include <algorithm>
#include <ctime>
#include <tuple>

namespace vx {

namespace {

using std::chrono::system_clock;

std::tm localAt(std::time_t t)
{
    std::tm local{};
    ::localtime_r(&t, &local);
    return local;
}

// The local wall-clock reading as something to compare: date, then time.
auto wallKey(const std::tm &tm) { return std::make_tuple(tm.tm_year, tm.tm_mon, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec); }

// The first instant on the local date `day` (year, month, day of `day`) whose
// wall clock reads `hour`:`minute` or later.
std::time_t firstInstantAtOrAfter(const std::tm &day, int hour, int minute)
{
    std::tm target = day;
    target.tm_hour = hour;
    target.tm_min = minute;
    target.tm_sec = 0;
    const auto targetKey = wallKey(target);
    // Both readings of the time, as standard and as summer time: those that
    // give the wall time back exist; the earlier wins.
    std::optional<std::time_t> found;
    for (const int isDst : {0, 1}) {
        std::tm probe = target;
        probe.tm_isdst = isDst;
        const std::time_t t = std::mktime(&probe);
        if (t == static_cast<std::time_t>(-1))
            continue;
        if (wallKey(localAt(t)) == targetKey && (!found || t < *found))
            found = t;
    }
    if (found)
        return *found;
    // The time falls in a gap: the first second whose wall clock is past it.
    // Within a day whose clocks only go forward the wall clock only grows, so
    // a search over the instants around it finds that second.
    std::tm noon = target;
    noon.tm_hour = 12;
    noon.tm_min = 0;
    noon.tm_isdst = -1;
    const std::time_t middle = std::mktime(&noon);
    std::time_t low = middle - 14 * 3600; // wall clock before the target
    std::time_t high = middle + 14 * 3600;
    while (high - low > 1) {
        const std::time_t mid = low + (high - low) / 2;
        if (wallKey(localAt(mid)) >= targetKey)
            high = mid;
        else
            low = mid;
    }
    return high;
}

} // namespace

WallTime nextTimeOfDay(int hour, int minute, const std::array<bool, 7> &weekdays, WallTime after)
{
    const std::time_t start = system_clock::to_time_t(after);
    std::tm day = localAt(start);
    // Eight days cover every weekday once more after today.
    for (int offset = 0; offset <= 8; ++offset) {
        std::tm date = day;
        date.tm_mday += offset;
        date.tm_hour = 12; // midday exists on every date, whatever the clocks do
        date.tm_min = 0;
        date.tm_sec = 0;
        date.tm_isdst = -1;
        std::mktime(&date); // normalises the date and finds its weekday
        if (!weekdays[static_cast<std::size_t>(date.tm_wday)])
            continue;
        const std::time_t t = firstInstantAtOrAfter(date, hour, minute);
        if (system_clock::from_time_t(t) > after)
            return system_clock::from_time_t(t);
    }
    return WallTime::max(); // no weekday chosen
}

std::optional<WallTime> nextDue(const Task &task, WallTime anchor, WallTime after)
{
    switch (task.when) {
    case TaskWhen::TimeOfDay:
        return nextTimeOfDay(task.hour, task.minute, task.weekdays, after);
    case TaskWhen::EveryMinutes: {
        const auto interval = std::chrono::minutes(std::max(task.everyMinutes, 1));
        if (after < anchor)
            return anchor + interval;
        const auto beats = (after - anchor) / interval + 1;
        return anchor + beats * interval;
    }
    case TaskWhen::MapChange:
        break;
    }
    return std::nullopt;
}

std::vector<DueWarning> warningsBefore(const Task &task, WallTime due, WallTime now)
{
    std::vector<DueWarning> warnings;
    for (const auto &warning : task.warnings) {
        const WallTime at = due - std::chrono::minutes(warning.minutes);
        if (at > now)
            warnings.push_back({at, warning.minutes, warning.message});
    }
    std::stable_sort(warnings.begin(), warnings.end(),
                     [](const DueWarning &a, const DueWarning &b) { return a.at < b.at; });
    return warnings;
}

std::string withMinutes(const std::string &message, int minutes)
{
    static constexpr std::string_view kPlaceholder = "{minutes}";
    std::string text;
    std::size_t from = 0;
    for (std::size_t at; (at = message.find(kPlaceholder, from)) != std::string::npos; from = at + kPlaceholder.size())
        text += message.substr(from, at - from) + std::to_string(minutes);
    return text + message.substr(from);
}

} // namespace vx
