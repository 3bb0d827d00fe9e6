#pragma once

#include "SimState.h"

#include <optional>
#include <string>

namespace vx {

// The multiplayer map a server can load, with the DLC number of its pack
// (0 for the maps on the disc).
struct SimMap {
    const char *name;
    int dlc;
};

const std::vector<SimMap> &simMaps();
const SimMap *simFindMap(const std::string &name);

struct SimPlaylistEntry {
    std::string gametype;
    std::string map;
};

// The next entry of the current playlist that no exclusion dvar rules out,
// stepping linearly through the maps from the one being played. Exclusions
// match by substring, as the engine's strstr does.
std::optional<SimPlaylistEntry> simNextPlaylistEntry(const SimState &state);

} // namespace vx
