#pragma once

#include <string_view>

namespace vx {

// Whether the reply to a "setadmindvar" is one of the engine's refusals:
// the set was not carried out although the exchange itself succeeded
// ("setadmindvar failed: …", its usage text, "Unknown command", "… is read
// only.", "… is write protected.", "… is not a valid value for dvar …").
// The engine prints them on the reply's first line.
bool isRefusedSet(std::string_view reply);

} // namespace vx
