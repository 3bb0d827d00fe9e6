#pragma once

#include <string>

namespace vx {

// Now, in the user's locale with short date and time styles: the DateText the
// generated files' header lines take.
std::string localeDateText();

} // namespace vx
