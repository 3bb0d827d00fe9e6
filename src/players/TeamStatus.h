#pragma once

#include "players/PlayerInst.h"

#include <string_view>
#include <vector>

namespace vx {

// The player rows of a "teamstatus" reply, in reply order. A row starts with
// the client number, score, ping and guid and ends with the team, the time
// since the last message, the address, the qport and the rate (the address and
// qport may run together when the address fills its column); the name is what
// lies between, blanks inside it shown as single spaces, and may be empty.
// The row keeps the name as sent (colour codes, less the engine's closing
// "^7") and its plain text.
// Every other line is skipped, and the server's own "democlient" never becomes
// a row.
std::vector<PlayerInst> parseTeamStatus(std::string_view reply);

} // namespace vx
