#pragma once

#include "base/TextUtils.h"

#include <string>
#include <string_view>

namespace vx {

// A reply as the records and reports show it: without colour codes (a kick
// names the player as coloured), blanks and line feeds at both ends removed.
inline std::string trimmedReply(std::string_view text)
{
    return std::string(trimmed(stringByStrippingColorCodes(text), " \n"));
}

} // namespace vx
