#pragma once

#include <string_view>

namespace vx {

// A value without the double quotes at its ends, as the server connection
// sends it: `""x""` and `"x"` both give `x`.
inline std::string_view withoutEndQuotes(std::string_view value)
{
    const auto first = value.find_first_not_of('"');
    if (first == std::string_view::npos)
        return {};
    return value.substr(first, value.find_last_not_of('"') - first + 1);
}

} // namespace vx
