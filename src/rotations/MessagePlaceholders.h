#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vx {

// A wall-clock moment as the administrator's own clock shows it.
struct LocalDateTime {
    int year = 0;
    int month = 0; // 1..12
    int day = 0;   // 1..31
    int hour = 0;  // 0..23
    int minute = 0;
    friend bool operator==(const LocalDateTime &, const LocalDateTime &) = default;
};

// The moment in the system's local time zone.
LocalDateTime localDateTime(std::chrono::system_clock::time_point when);

// What the placeholders of a message stand for at the moment it is sent.
// Each fact the console does not know (not connected, not read yet) is none,
// and its placeholder then goes out as written.
struct MessageFacts {
    std::optional<std::string> map;      // {map}: the display name, colour codes kept
    std::optional<std::string> nextMap;  // {nextmap}: the display name of the map the rotation plays next
    std::optional<std::string> gametype; // {gametype}: the display name
    std::optional<std::string> players;  // {players}: the people on the last player list, bots not counted
    std::optional<std::string> maxPlayers; // {maxplayers}: sv_maxclients as the server holds it
    std::optional<std::string> hostname; // {hostname}: sv_hostname, colour codes kept
    std::optional<LocalDateTime> now;    // {time} "21:05" and {date} "2026-12-19"
    std::optional<std::string> minutes;  // {minutes}: a scheduled warning's minutes before its task
};

// Where the sender finds the facts of the moment.
using MessageFactsSource = std::function<MessageFacts()>;

// One "{name}" in a message: its byte offset and length (braces included)
// and whether the console knows the name. Only a name of letters, digits
// and underscores, starting with a letter, between two braces is one: "{}",
// "{ map }" and "{1}" are text.
struct PlaceholderMention {
    std::size_t offset = 0;
    std::size_t length = 0;
    std::string name;
    bool known = false;
    friend bool operator==(const PlaceholderMention &, const PlaceholderMention &) = default;
};

std::vector<PlaceholderMention> placeholderMentions(std::string_view message);
// The names the console knows, braces included, in the order the editor lists them.
std::vector<std::string> knownPlaceholders();
// The names in braces the console does not know, "{mpa}", each once, in the
// order they first appear: they are sent as written.
std::vector<std::string> unknownPlaceholders(std::string_view message);
// The message with each known placeholder replaced by its fact, in one pass
// (a fact that itself holds "{map}" stays as it is); unknown names and facts
// the console does not know stay as written.
std::string replacePlaceholders(std::string_view message, const MessageFacts &facts);

// The "say" of a message as it goes out: the placeholders replaced from the
// facts, then the message safe form, so nothing a fact holds (a host name with
// quotes or semicolons) can leave the quotes and become a command of its own.
std::string sayCommandWithFacts(std::string_view message, const MessageFacts &facts);
// A scheduled task's warning: `{minutes}` is the minutes left before the task.
std::string warningSayCommand(std::string_view message, MessageFacts facts, int minutesLeft);

} // namespace vx
