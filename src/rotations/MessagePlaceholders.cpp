/*
 * Finds the names in braces in a message and swaps the known ones for the facts of the moment.
 * placeholderMentions does the parsing for both the list of unknown names and the replacement, so
 * the two agree on what counts as a placeholder. The table kKnown ties a name to the function that
 * reads its fact; an empty result leaves the text as written. The say commands are built last,
 * from the replaced text.
 */
#include "rotations/MessagePlaceholders.h"

#include "rotations/MessageRotationPlayer.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <ctime>

namespace vx {

namespace {

bool isNameStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
// Plain ASCII ranges, so the locale has no say and a byte of a multi-byte character ends the name.
bool isNameChar(char c) { return isNameStart(c) || (c >= '0' && c <= '9') || c == '_'; }

std::string twoDigits(int value)
{
    std::array<char, 8> text{};
    std::snprintf(text.data(), text.size(), "%02d", value);
    return text.data();
}

std::optional<std::string> timeText(const std::optional<LocalDateTime> &now)
{
    if (!now)
        return std::nullopt;
    return twoDigits(now->hour) + ":" + twoDigits(now->minute);
}

std::optional<std::string> dateText(const std::optional<LocalDateTime> &now)
{
    if (!now)
        return std::nullopt;
    // Month and day are padded but the year is not: 2026, 3, 7 gives "2026-03-07".
    return std::to_string(now->year) + "-" + twoDigits(now->month) + "-" + twoDigits(now->day);
}

// The names the console knows, and the fact each stands for.
struct KnownPlaceholder {
    const char *name;
    // A plain function pointer, so the table's lambdas can't capture; they work from the facts
    // passed in.
    std::optional<std::string> (*value)(const MessageFacts &);
};

// The order here is the order knownPlaceholders returns. A new name needs a new array size too.
constexpr std::array<KnownPlaceholder, 9> kKnown{{
    {"map", [](const MessageFacts &f) { return f.map; }},
    {"nextmap", [](const MessageFacts &f) { return f.nextMap; }},
    {"gametype", [](const MessageFacts &f) { return f.gametype; }},
    {"players", [](const MessageFacts &f) { return f.players; }},
    {"maxplayers", [](const MessageFacts &f) { return f.maxPlayers; }},
    {"hostname", [](const MessageFacts &f) { return f.hostname; }},
    {"time", [](const MessageFacts &f) { return timeText(f.now); }},
    {"date", [](const MessageFacts &f) { return dateText(f.now); }},
    {"minutes", [](const MessageFacts &f) { return f.minutes; }},
}};

const KnownPlaceholder *known(std::string_view name)
{
    // Compares whole names, case included: "Map" is not "map". The pointer returned is into the
    // constant table and stays valid.
    const auto it = std::find_if(kKnown.begin(), kKnown.end(), [name](const auto &p) { return name == p.name; });
    return it == kKnown.end() ? nullptr : &*it;
}

} // namespace

LocalDateTime localDateTime(std::chrono::system_clock::time_point when)
{
    const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
    std::tm local{};
    localtime_r(&seconds, &local);
    // tm counts years from 1900 and months from 0, so 126 and 11 become 2026 and 12.
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min};
}

std::vector<PlaceholderMention> placeholderMentions(std::string_view message)
{
    std::vector<PlaceholderMention> found;
    // After a failed try the search resumes one byte past the brace, so an inner brace gets its
    // own chance: "{{map}}" yields one mention at offset 1, length 5.
    for (std::size_t open = message.find('{'); open != std::string_view::npos; open = message.find('{', open + 1)) {
        std::size_t end = open + 1;
        if (end >= message.size() || !isNameStart(message[end]))
            continue;
        while (end < message.size() && isNameChar(message[end]))
            ++end;
        if (end >= message.size() || message[end] != '}')
            continue;
        const std::string_view name = message.substr(open + 1, end - open - 1);
        found.push_back({open, end + 1 - open, std::string(name), known(name) != nullptr});
        // Continues from the closing brace, so mentions come in order and never overlap, which
        // replacePlaceholders relies on.
        open = end;
    }
    return found;
}

std::vector<std::string> knownPlaceholders()
{
    std::vector<std::string> names;
    for (const KnownPlaceholder &placeholder : kKnown)
        names.push_back(std::string("{") + placeholder.name + "}");
    return names;
}

std::vector<std::string> unknownPlaceholders(std::string_view message)
{
    std::vector<std::string> names;
    for (const PlaceholderMention &mention : placeholderMentions(message)) {
        std::string written = "{" + mention.name + "}";
        // Compared with the names gathered so far, which keeps the order of first appearance.
        if (!mention.known && std::find(names.begin(), names.end(), written) == names.end())
            names.push_back(std::move(written));
    }
    return names;
}

std::string replacePlaceholders(std::string_view message, const MessageFacts &facts)
{
    std::string sent;
    std::size_t from = 0;
    for (const PlaceholderMention &mention : placeholderMentions(message)) {
        const KnownPlaceholder *placeholder = known(mention.name);
        // None covers both an unknown name and a fact that is missing.
        const std::optional<std::string> value = placeholder ? placeholder->value(facts) : std::nullopt;
        // `from` stays where it is, so the written placeholder is copied along with the text that
        // follows it.
        if (!value)
            continue;
        // Offsets refer to the original message, which is never altered. For "On {map} {mpa}" with
        // the map "Dawn", "On " and "Dawn" are appended, `from` becomes 8, and the tail " {mpa}"
        // follows after the loop.
        sent.append(message.substr(from, mention.offset - from));
        sent.append(*value);
        from = mention.offset + mention.length;
    }
    // When the message ends in a replaced placeholder, `from` equals its size and substr gives an
    // empty tail.
    sent.append(message.substr(from));
    return sent;
}

std::string sayCommandWithFacts(std::string_view message, const MessageFacts &facts)
{
    return MessageRotationPlayer::sayCommand(replacePlaceholders(message, facts));
}

std::string warningSayCommand(std::string_view message, MessageFacts facts, int minutesLeft)
{
    // `facts` is the function's own copy, so the caller's minutes are untouched; any value already
    // there is overwritten.
    facts.minutes = std::to_string(minutesLeft);
    return sayCommandWithFacts(message, facts);
}

} // namespace vx
