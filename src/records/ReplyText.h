#pragma once

#include "base/TextUtils.h"

#include <string>
#include <string_view>

namespace vx {

// A reply as the records and reports show it: blanks and line feeds at
// both ends removed.
inline std::string trimmedReply(std::string_view text) { return std::string(trimmed(text, " \n")); }

} // namespace vx
