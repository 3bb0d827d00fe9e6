#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vx {

// One setting line of a configuration file.
struct ConfigSetting {
    std::string name;  // the line's first word (after a set command), as written
    // As written: a quoted value with its quotes, or the rest of the line up
    // to a "//" comment, trimmed.
    std::string value;
    std::size_t line = 0; // 1-based, as an editor counts (CR LF is one break)
    std::string text = {}; // the whole line, as written

    bool operator==(const ConfigSetting &) const = default;
};

// A line that is neither empty, nor a comment, nor a setting that can be
// sent: the engine would run it, the loader does not.
struct ConfigSkippedLine {
    std::size_t line = 0;
    std::string text;
    std::string name; // when the line names a setting
    std::string reason;
    // The line names a setting whose value cannot be sent as written (an
    // unclosed quote, text after the closing one): the administrator is told
    // when the load comes to it, not only at the end.
    bool unsendableValue = false;

    bool operator==(const ConfigSkippedLine &) const = default;
};

// What a configuration file holds, each list in the order of the lines.
struct ConfigFileLines {
    std::vector<ConfigSetting> settings;
    std::vector<ConfigSkippedLine> skipped;
};

// Reads the setting lines of a configuration file as the engine reads them.
class ConfigFileParser final {
public:
    // Every line is trimmed of blanks (spaces and tabs). An empty line and a
    // line that begins with "//" are passed over. Otherwise the first word
    // is the name, except that a first word "set", "seta" or "sets" (any
    // case) is the command and the word after it the name; blanks separate
    // the words. The value is the rest of the line: a quoted value runs to
    // the quote after which only blanks or a "//" comment follow; any other
    // value runs up to a "//" comment, trimmed. A line for a name that an
    // earlier line named is skipped, as is every line that cannot be read
    // so (no name, no value, a value that cannot be sent as written).
    static ConfigFileLines parseLines(std::string_view text);
    static std::vector<ConfigSetting> parse(std::string_view text) { return parseLines(text).settings; }

    // The value without the quotes at its ends, as the server is to get it.
    // The server connection would remove them too, but would then cache the
    // quoted text, and the editors and the next written file would show it.
    static std::string valueToSend(const ConfigSetting &setting);
};

} // namespace vx
