#pragma once

#include <QString>

#include <string_view>

namespace vx {

// Text as the game draws it, colour codes turned into colours, as rich text
// for a label or a table cell.
QString colouredTextHtml(std::string_view text);

} // namespace vx
