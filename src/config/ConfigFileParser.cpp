#include "config/ConfigFileParser.h"

#include "base/TextUtils.h"

#include <algorithm>
#include <tuple>
#include <unordered_map>

namespace vx {

namespace {

// Byte length of the line break at `pos`, 0 if none: LF, VT, FF, CR, NEL and
// the Unicode line and paragraph separators. A CR LF pair is one break, so
// that the line numbers the administrator is shown are his editor's.
std::size_t lineBreakLength(std::string_view s, std::size_t pos)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char b = byte(pos);
    if (b == '\r' && pos + 1 < s.size() && byte(pos + 1) == '\n')
        return 2;
    if (b >= 0x0A && b <= 0x0D)
        return 1;
    if (b == 0xC2 && pos + 1 < s.size() && byte(pos + 1) == 0x85)
        return 2;
    if (b == 0xE2 && pos + 2 < s.size() && byte(pos + 1) == 0x80 && (byte(pos + 2) == 0xA8 || byte(pos + 2) == 0xA9))
        return 3;
    return 0;
}

constexpr std::string_view kBlanks = " \t";

std::string_view trimmedStart(std::string_view text)
{
    const std::size_t start = text.find_first_not_of(kBlanks);
    return start == std::string_view::npos ? std::string_view() : text.substr(start);
}

// The word at the start of `text` and what follows it, trimmed at its start.
// A word ends at a blank, and at a "//", which begins a comment.
std::pair<std::string_view, std::string_view> firstWord(std::string_view text)
{
    const std::size_t end = std::min({text.find_first_of(kBlanks), text.find("//"), text.size()});
    return {text.substr(0, end), trimmedStart(text.substr(end))};
}

constexpr const char *kNoName = "The line holds a set command but names no setting.";
constexpr const char *kQuotedName = "The line begins with a quoted text where the setting's name should be.";
constexpr const char *kNoValue =
    "The line holds no value after the name; only settings are loaded, commands are not run.";
constexpr const char *kUnclosed =
    "The value's opening quote is never closed, so the value cannot be sent as written.";
constexpr const char *kTextAfter = "Text follows the value's closing quote, so the value cannot be sent as written.";
constexpr const char *kStrayQuote =
    "The value holds a double quote but does not begin with one, so it cannot be sent as written.";
constexpr const char *kUnpaired =
    "The quotes at the value's ends do not pair up, so the value cannot be sent as written.";

// A value as written, or why it cannot be sent as written.
struct ValueReading {
    std::string value;
    const char *problem = nullptr;
};

// The quotes at both ends are removed before sending, so there must be as
// many at one end as at the other: `""x""` is `x`, `"x""` is not.
ValueReading pairedQuotes(std::string_view quoted)
{
    const std::size_t first = quoted.find_first_not_of('"');
    const bool paired = first == std::string_view::npos
                            ? quoted.size() % 2 == 0
                            : first == quoted.size() - 1 - quoted.find_last_not_of('"');
    if (!paired)
        return {{}, kUnpaired};
    return {std::string(quoted)};
}

// The value that `rest` (not empty, no blank at its start) begins with.
ValueReading readValue(std::string_view rest)
{
    if (rest.front() == '"') {
        // Inside quotes "//" is text; the value ends at the quote that only
        // blanks or a comment follow, which keeps inner quotes in the value
        // (to be refused) instead of cutting it at the first.
        for (std::size_t quote = rest.find('"', 1); quote != std::string_view::npos;
             quote = rest.find('"', quote + 1)) {
            const std::string_view after = trimmedStart(rest.substr(quote + 1));
            if (after.empty() || after.starts_with("//"))
                return pairedQuotes(rest.substr(0, quote + 1));
        }
        return {{}, rest.find('"', 1) == std::string_view::npos ? kUnclosed : kTextAfter};
    }
    const std::string_view value = trimmed(rest.substr(0, rest.find("//")), kBlanks);
    if (value.empty())
        return {{}, kNoValue};
    if (value.find('"') != std::string_view::npos)
        return {{}, kStrayQuote};
    return {std::string(value)};
}

// Server configuration files mostly write `set name "value"`: the command
// word is not the dvar's name.
bool isSetCommand(std::string_view word)
{
    for (const std::string_view command : {"set", "seta", "sets"})
        if (caseInsensitiveCompare(word, command) == 0)
            return true;
    return false;
}

} // namespace

ConfigFileLines ConfigFileParser::parseLines(std::string_view text)
{
    ConfigFileLines lines;
    std::unordered_map<std::string, std::size_t> firstLines;
    std::size_t lineNumber = 0;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = start;
        std::size_t breakLength = 0;
        while (end < text.size() && (breakLength = lineBreakLength(text, end)) == 0)
            ++end;
        const std::string_view line = text.substr(start, end - start);
        ++lineNumber;
        start = end + (breakLength == 0 ? 1 : breakLength);

        const std::string_view content = trimmed(line, kBlanks);
        if (content.empty() || content.starts_with("//"))
            continue;
        const auto skip = [&](std::string_view name, const std::string &reason, bool unsendableValue = false) {
            lines.skipped.push_back({lineNumber, std::string(line), std::string(name), reason, unsendableValue});
        };
        auto [name, rest] = firstWord(content);
        if (isSetCommand(name)) {
            if (rest.empty() || rest.starts_with("//")) {
                skip({}, kNoName);
                continue;
            }
            std::tie(name, rest) = firstWord(rest);
        }
        if (name.starts_with('"')) {
            skip({}, kQuotedName);
            continue;
        }
        const ValueReading value = rest.empty() ? ValueReading{{}, kNoValue} : readValue(rest);
        if (value.problem) {
            skip(name, value.problem, value.problem != kNoValue);
            continue;
        }
        const auto [first, isFirst] = firstLines.emplace(std::string(name), lineNumber);
        if (!isFirst) {
            skip(name, formatText("Line %u sets '%@' already; only the first line for a setting is sent.",
                                  first->second, name));
            continue;
        }
        lines.settings.push_back({std::string(name), value.value, lineNumber, std::string(line)});
    }
    return lines;
}

std::string ConfigFileParser::valueToSend(const ConfigSetting &setting)
{
    return std::string(withoutEndQuotes(setting.value));
}

} // namespace vx
