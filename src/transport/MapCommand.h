#pragma once

#include <string_view>

namespace vx {

// Whether a request text runs a command that loads a map ("map",
// "map_rotate", "map_restart", "fast_restart", "devmap"): the first word of
// any of its commands, split as the server splits them at ';' outside double
// quotes and at line feeds, case ignored. The server answers such a command
// only after the load and runs a resend that queued up meanwhile as a new
// command, so such a request is sent once.
bool holdsMapCommand(std::string_view request);

} // namespace vx
