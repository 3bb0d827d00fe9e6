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
    std::string value; // the line's one quoted string, quotes included
    std::size_t line = 0; // 1-based, counting every line break

    bool operator==(const ConfigSetting &) const = default;
};

// Reads the setting lines of a configuration file.
class ConfigFileParser final {
public:
    // The settings in the order of the line that first names each; a later
    // line for a name already read is ignored. A line counts when it is not
    // empty, does not begin with "//", holds exactly one quoted string and at
    // least two words separated by spaces (a tab separates nothing). A first
    // word "set", "seta" or "sets" (any case) is the command, and the word
    // after it the name.
    static std::vector<ConfigSetting> parse(std::string_view text);

    // The value without the quotes at its ends, as the server is to get it.
    // The server connection would remove them too, but would then cache the
    // quoted text, and the editors and the next written file would show it.
    static std::string valueToSend(const ConfigSetting &setting);
};

} // namespace vx
