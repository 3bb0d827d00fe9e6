#pragma once

#include <QString>

#include <string_view>

namespace vx {

// The game draws its texts over the picture of the map, mostly dark: the
// background that shows every colour as it looks there.
inline constexpr const char *kColouredTextBackground = "#3c3c3c";

// Text as the game draws it, colour codes turned into colours, as rich text
// for a label or a table cell.
QString colouredTextHtml(std::string_view text);

} // namespace vx
