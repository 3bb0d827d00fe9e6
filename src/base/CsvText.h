#pragma once

#include <string>
#include <string_view>

namespace vx {

// RFC 4180: a field holding a separator, a quote or a line break is quoted,
// with its quotes doubled; every other field is written as it is.
inline void appendCsvField(std::string &out, std::string_view value)
{
    if (value.find_first_of(",\"\r\n") == std::string_view::npos) {
        out += value;
        return;
    }
    out += '"';
    for (char c : value) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
}

// Text that someone outside picked (a player's name, a reason, a reply): a
// spreadsheet runs a cell that begins with one of these as a formula (a tab
// or a carriage return in front of one hides it from a check of the first
// character only), and an apostrophe in front makes it plain text.
inline std::string csvSafeText(std::string_view text)
{
    if (!text.empty() && std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos)
        return "'" + std::string(text);
    return std::string(text);
}

// A field that is a whole number when the server behaves (a GUID, which may be
// negative) stays as it is; anything else in it is treated as outside text.
inline std::string csvSafeNumber(std::string_view text)
{
    const std::size_t digits = !text.empty() && text.front() == '-' ? 1 : 0;
    const bool number = text.size() > digits &&
                        text.find_first_not_of("0123456789", digits) == std::string_view::npos;
    return number ? std::string(text) : csvSafeText(text);
}

} // namespace vx
