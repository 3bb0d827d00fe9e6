#include "base/PlainNumber.h"

#include <charconv>
#include <limits>
#include <string>

namespace vx {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::size_t digitsFrom(std::string_view text, std::size_t at)
{
    std::size_t end = at;
    while (end < text.size() && isDigit(text[end]))
        ++end;
    return end - at;
}

} // namespace

bool isDigitString(std::string_view text) { return !text.empty() && digitsFrom(text, 0) == text.size(); }

bool isPlainNumberText(std::string_view text)
{
    std::size_t at = !text.empty() && (text[0] == '+' || text[0] == '-') ? 1 : 0;
    const std::size_t whole = digitsFrom(text, at);
    at += whole;
    if (at < text.size() && text[at] == '.') {
        ++at;
        const std::size_t fraction = digitsFrom(text, at);
        at += fraction;
        return at == text.size() && whole + fraction > 0; // "5." and ".5" are numbers, "." is not
    }
    return at == text.size() && whole > 0;
}

bool isDecimalText(std::string_view text)
{
    // An optional sign, digits with at most one point, and at least one digit
    // after the point when there is one: "1." is not such a number.
    std::size_t at = !text.empty() && (text[0] == '+' || text[0] == '-') ? 1 : 0;
    at += digitsFrom(text, at);
    if (at < text.size() && text[at] == '.') {
        ++at;
        const std::size_t fraction = digitsFrom(text, at);
        return fraction > 0 && at + fraction == text.size();
    }
    return at == text.size() && at > 0 && isDigit(text[at - 1]);
}

std::optional<double> parsePlainNumber(std::string_view text)
{
    // Checked by scanning, never by a backtracking pattern: a value from the
    // server may be tens of thousands of digits long.
    if (!isPlainNumberText(text))
        return std::nullopt;
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1); // from_chars takes no plus sign
    const bool negative = !text.empty() && text.front() == '-';
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error == std::errc::result_out_of_range) {
        // Every text that passes the check is a number: past a double's range
        // it is infinite, below its smallest step it is zero, as strtod says.
        const std::string_view digits = text.substr(negative ? 1 : 0);
        const std::size_t first = digits.find_first_not_of("0.");
        const std::size_t point = digits.find('.');
        const bool large = first != std::string_view::npos && (point == std::string_view::npos || first < point);
        const double magnitude = large ? std::numeric_limits<double>::infinity() : 0.0;
        return negative ? -magnitude : magnitude;
    }
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

} // namespace vx
