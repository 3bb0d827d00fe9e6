#pragma once

#include "SimOutput.h"
#include "SimPlayer.h"
#include "SimState.h"

#include <string>

namespace vx {

// "status" and "teamstatus" exactly as the engine prints them: field by field
// and pad space by pad space, one print call each, so that flushes fall where
// they fall on a real server.
void simPrintStatus(const SimState &state, SimOutput &out, bool withTeam);
void simPrintStatusRow(const SimPlayer &player, SimOutput &out, bool withTeam);

// A name as it shows on screen: without its colour codes (caret and digit).
std::string simStripColours(const std::string &name);
// "a.b.c.d:port" with the port as the signed 16-bit number the engine prints.
std::string simPrintedAddress(const std::string &address);

} // namespace vx
