#pragma once

#include <string>
#include <string_view>

namespace vx {

// A reply as the records and reports show it: blanks and line feeds at
// both ends removed.
inline std::string trimmedReply(std::string_view text)
{
    const auto first = text.find_first_not_of(" \n");
    if (first == std::string_view::npos)
        return {};
    return std::string(text.substr(first, text.find_last_not_of(" \n") - first + 1));
}

} // namespace vx
