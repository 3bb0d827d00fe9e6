#include "config/ConfigFileParser.h"

#include "base/TextUtils.h"

#include <unordered_set>

namespace vx {

namespace {

// Byte length of the line break at `pos`, 0 if none: LF, VT, FF, CR, NEL and
// the Unicode line and paragraph separators. A CR LF pair is two breaks.
std::size_t lineBreakLength(std::string_view s, std::size_t pos)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char b = byte(pos);
    if (b >= 0x0A && b <= 0x0D)
        return 1;
    if (b == 0xC2 && pos + 1 < s.size() && byte(pos + 1) == 0x85)
        return 2;
    if (b == 0xE2 && pos + 2 < s.size() && byte(pos + 1) == 0x80 && (byte(pos + 2) == 0xA8 || byte(pos + 2) == 0xA9))
        return 3;
    return 0;
}

std::vector<std::string_view> spaceSeparatedWords(std::string_view line)
{
    std::vector<std::string_view> words;
    std::size_t start = 0;
    while (start <= line.size()) {
        const std::size_t end = std::min(line.find(' ', start), line.size());
        if (end > start)
            words.push_back(line.substr(start, end - start));
        start = end + 1;
    }
    return words;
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

std::vector<ConfigSetting> ConfigFileParser::parse(std::string_view text)
{
    std::vector<ConfigSetting> settings;
    std::unordered_set<std::string> seen;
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

        if (line.empty() || line.substr(0, 2) == "//")
            continue;
        std::vector<std::string> quoted = quotedStrings(line);
        if (quoted.size() != 1)
            continue;
        std::vector<std::string_view> words = spaceSeparatedWords(line);
        if (!words.empty() && isSetCommand(words.front())) {
            words.erase(words.begin());
            if (!words.empty() && words.front().starts_with('"'))
                continue; // the value where the name should be
        }
        if (words.size() < 2)
            continue;
        std::string name(words.front());
        if (!seen.insert(name).second)
            continue;
        settings.push_back({std::move(name), std::move(quoted.front()), lineNumber});
    }
    return settings;
}

std::string ConfigFileParser::valueToSend(const ConfigSetting &setting)
{
    return std::string(withoutEndQuotes(setting.value));
}

} // namespace vx
