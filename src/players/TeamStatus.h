#pragma once

#include "players/PlayerInst.h"

#include <string_view>
#include <vector>

namespace vx {

// The player rows of a "teamstatus" reply, in reply order. Only lines of at
// least ten blank-separated tokens that start with a client number count;
// the fields are taken from both ends so that a name may hold blanks, and the
// server's own "democlient" never becomes a row.
std::vector<PlayerInst> parseTeamStatus(std::string_view reply);

} // namespace vx
