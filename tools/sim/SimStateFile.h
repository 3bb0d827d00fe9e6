#pragma once

#include "SimState.h"

#include <string>

namespace vx {

// Applies a state file (the format is in docs/simulator.md) to a state,
// normally the default one. Returns the empty text on success, otherwise
// "line N: what is wrong".
std::string simApplyStateFile(SimState &state, const std::string &path);
std::string simApplyStateText(SimState &state, const std::string &text);

} // namespace vx
