#pragma once

#include <cstdint>
#include <string>

namespace vx {

// Now, in the user's locale with short date and time styles: the DateText the
// generated files' header lines take.
std::string localeDateText();
// A time (seconds since the Unix epoch) in the same form.
std::string localeTimeText(std::int64_t secondsSinceEpoch);

} // namespace vx
