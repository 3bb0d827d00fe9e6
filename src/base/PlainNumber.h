#pragma once

#include <optional>
#include <string_view>

namespace vx {

// A number in the plain format an administrator types: an optional sign,
// digits with at most one decimal point, nothing else (no spaces, no
// exponent, no grouping). None when the whole text is not such a number.
std::optional<double> parsePlainNumber(std::string_view text);

} // namespace vx
