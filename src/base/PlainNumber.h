#pragma once

#include <optional>
#include <string_view>

namespace vx {

// A number in the plain format an administrator types: an optional sign,
// digits with at most one decimal point, nothing else (no spaces, no
// exponent, no grouping). None when the whole text is not such a number;
// every text that is one parses, past a double's range to an infinity.
std::optional<double> parsePlainNumber(std::string_view text);

// Whether the whole text is in that format: [-+]?([0-9]+\.?[0-9]*|\.[0-9]+).
bool isPlainNumberText(std::string_view text);

// One or more ASCII digits and nothing else: [0-9]+.
bool isDigitString(std::string_view text);

// An optional sign, then digits with at most one point and at least one
// digit at the end: [-+]?[0-9]*\.?[0-9]+.
bool isDecimalText(std::string_view text);

} // namespace vx
