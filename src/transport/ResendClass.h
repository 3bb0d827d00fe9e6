#pragma once

#include <functional>
#include <string_view>

namespace vx {

// How an exchange may repeat a request that got no reply. A request that
// only reads can be sent again soon: running it twice harms nothing. One
// that changes something is sent again only after a silence long enough that
// the first transmission was surely lost, or a slow server would run it
// twice. A map command is sent once (see holdsMapCommand).
enum class ResendClass { Read, Change, MapCommand };

// The one rule. A map command anywhere in the request makes it a map command.
// A request of one command that is one of the engine's reads ("dvardump",
// "status", "teamstatus", "serverinfo", case ignored) reads; so does a single
// word for which `bareWordReads` says yes (the connection knows it as a
// dvar). Everything else changes something.
ResendClass resendClassOf(std::string_view request, const std::function<bool(std::string_view)> &bareWordReads);

// The rule for a caller that knows no dvars: a single word that is not one
// of the engine's commands names a dvar, and a bare dvar name queries it.
ResendClass resendClassOf(std::string_view request);

// Whether a word is one of the engine's console commands (case ignored).
bool isEngineCommandWord(std::string_view word);

} // namespace vx
