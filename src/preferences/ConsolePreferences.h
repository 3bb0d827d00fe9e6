#pragma once

#include "preferences/PreferenceDescription.h"

#include <vector>

namespace vx {

// Keys that only the composition root reads.
// Seconds a map command waits for the server to load the map and answer.
inline constexpr const char *kMapCommandTimeoutKey = "mapCommandTimeout";
inline constexpr long long kMapCommandTimeoutMaximum = 600;
// Writes the traffic log, as the environment variable VantorelixLog=1 does.
inline constexpr const char *kTrafficLogKey = "trafficLog";

// Every preference the console reads, in the order the Preferences window
// shows them, with the defaults registered at start. A new preference is one
// line here.
const std::vector<PreferenceDescription> &consolePreferences();

} // namespace vx
