/*
 * Converts ban lengths between typed text, whole seconds and short display text, and reads the
 * server's own limit from its dvar text. parse() walks the input as number-and-unit pairs and adds
 * them up, looking units up in one table. text() goes the other way but rounds down to two parts,
 * so its output is for reading. serverSeconds() clamps what it reads instead of rejecting it.
 * Nothing here keeps state between calls.
 */
#include "records/BanDuration.h"

#include "base/TextUtils.h"

#include <cctype>
#include <charconv>
#include <cmath>

namespace vx {

namespace {

struct Unit {
    std::string_view name;
    std::int64_t seconds;
};

// Names match whole, ignoring case, so "m" is minutes and "mo" is refused. Several spellings share
// one value.
constexpr Unit kUnits[] = {
    {"s", 1},      {"sec", 1},       {"secs", 1},       {"second", 1},   {"seconds", 1}, {"m", 60},
    {"min", 60},   {"mins", 60},     {"minute", 60},    {"minutes", 60}, {"h", 3600},    {"hr", 3600},
    {"hrs", 3600}, {"hour", 3600},   {"hours", 3600},   {"d", 86400},    {"day", 86400}, {"days", 86400},
    {"w", 604800}, {"week", 604800}, {"weeks", 604800},
};

std::optional<std::int64_t> unitSeconds(std::string_view name)
{
    for (const Unit &unit : kUnits)
        if (caseInsensitiveCompare(unit.name, name) == 0)
            return unit.seconds;
    return std::nullopt;
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

} // namespace

std::optional<std::int64_t> BanDuration::parse(std::string_view text)
{
    std::int64_t total = 0;
    std::size_t pos = 0;
    bool any = false;
    for (;;) {
        while (pos < text.size() && isBlank(text[pos]))
            ++pos;
        if (pos == text.size())
            break;
        std::int64_t number = 0;
        const auto [end, error] = std::from_chars(text.data() + pos, text.data() + text.size(), number);
        // from_chars skips no blanks, refuses a leading plus and reports overflow as an error, so
        // "+5" and a 30-digit number both end here.
        if (error != std::errc() || end == text.data() + pos)
            return std::nullopt;
        pos = std::size_t(end - text.data());
        while (pos < text.size() && isBlank(text[pos]))
            ++pos;
        const std::size_t unitStart = pos;
        while (pos < text.size() && std::isalpha(static_cast<unsigned char>(text[pos])))
            ++pos;
        // A number without letters counts as minutes wherever it stands: "1h 30" gives 3600 + 30 *
        // 60 = 5400.
        std::int64_t unit = 60;
        if (pos > unitStart) {
            const auto found = unitSeconds(text.substr(unitStart, pos - unitStart));
            if (!found)
                return std::nullopt;
            unit = *found;
        }
        // Dividing the limit avoids an overflowing product: for weeks 315360000 / 604800 is 521,
        // so "521w" passes and "522w" does not.
        if (number < 0 || number > kMaximumSeconds / unit)
            return std::nullopt;
        total += number * unit;
        if (total > kMaximumSeconds)
            return std::nullopt;
        any = true;
    }
    if (!any || total <= 0)
        return std::nullopt;
    return total;
}

std::string BanDuration::text(std::int64_t seconds)
{
    if (seconds <= 0)
        return "0 s";
    struct Part {
        std::int64_t seconds;
        const char *one;
        const char *many;
    };
    static constexpr Part kParts[] = {
        {604800, "week", "weeks"}, {86400, "day", "days"}, {3600, "h", "h"}, {60, "min", "min"}, {1, "s", "s"}};
    std::string result;
    int shown = 0;
    for (const Part &part : kParts) {
        const std::int64_t count = seconds / part.seconds;
        if (count == 0)
            continue;
        // What is left goes on to the smaller parts: 183600 gives 2 days, then 10800 left gives 3
        // h.
        seconds %= part.seconds;
        if (!result.empty())
            result += ' ';
        result += std::to_string(count) + " " + (count == 1 ? part.one : part.many);
        // Two parts say enough: "2 days 3 h", not every minute after.
        if (++shown == 2)
            break;
    }
    return result;
}

std::int64_t BanDuration::serverSeconds(const std::optional<std::string> &kickBanTime)
{
    if (!kickBanTime)
        return kServerDefaultSeconds;
    // The dvar is a float; the engine counts whole seconds.
    char *end = nullptr;
    const double value = std::strtod(kickBanTime->c_str(), &end);
    if (end == kickBanTime->c_str() || !std::isfinite(value))
        return kServerDefaultSeconds;
    if (value <= 0)
        return 0;
    // Compared as a double before the cast, because converting a value too large for the integer
    // is undefined.
    if (value >= double(kServerMaximumSeconds))
        return kServerMaximumSeconds;
    return std::int64_t(value);
}

} // namespace vx
