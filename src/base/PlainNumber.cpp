#include "base/PlainNumber.h"

#include <charconv>
#include <regex>
#include <string>

namespace vx {

std::optional<double> parsePlainNumber(std::string_view text)
{
    static const std::regex plain("[-+]?([0-9]+\\.?[0-9]*|\\.[0-9]+)");
    if (!std::regex_match(text.begin(), text.end(), plain))
        return std::nullopt;
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1); // from_chars takes no plus sign
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

} // namespace vx
