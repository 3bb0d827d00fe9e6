#pragma once

#include "players/PlayerInst.h"
#include "rotations/MessagePlaceholders.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vx {

class MapNames;

// A dvar's value as the caller holds it (the connection's cache, an
// overview's read), colour codes kept; none when it does not.
using DvarLookup = std::function<std::optional<std::string>(const std::string &name)>;

// The dvars the message facts are read from: mapname, g_gametype,
// sv_maxclients, sv_hostname, sv_mapRotation and sv_mapRotationCurrent.
const std::vector<std::string> &messageFactDvars();

// The people on a player list: bots (GUID 0) are not counted, as the
// overview's Players column does not count them.
int peopleOnList(const std::vector<PlayerInst> &players);

// The facts of a message from the dvars, the last player list (none before
// the first read) and the local time. Maps and gametypes by their display
// names; the next map is the first map of what remains of the rotation
// (sv_mapRotationCurrent), or of the whole rotation when nothing remains, as
// the server rotates.
MessageFacts messageFacts(const DvarLookup &dvar, const MapNames &names,
                          const std::optional<std::vector<PlayerInst>> &players, std::optional<LocalDateTime> now);

} // namespace vx
