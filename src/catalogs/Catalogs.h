#pragma once

#include "catalogs/CatalogConnectHooks.h"
#include "catalogs/CatalogData.h"
#include "catalogs/CoDGametype.h"
#include "catalogs/CoDMapList.h"
#include "catalogs/CoDPlaylists.h"
#include "catalogs/CoDSettings.h"
#include "connection/ConnectionParticipants.h"

namespace vx {

class GameServer;

// One connection's four catalogs, which every tab of its window reads, and
// their parts in connecting: the map list and the playlists load before an
// attempt, the gametypes and settings during the handshake. What they list
// comes from the program's one `CatalogData`; what is this connection's own
// stays here: the settings file its server's ranked flag chooses, the
// selected map, gametype and settings group, the handshake's steps.
struct Catalogs final {
    Catalogs(GameServer &server, CatalogData &data)
        : gametypes(data), settings(data, server), maps(data, server), playlists(data),
          hooks(gametypes, settings, nullptr)
    {
        mapListStep.before = [this] { maps.loadMapList(); };
        playlistsStep.before = [this] { playlists.loadPlaylists(); };
    }
    Catalogs(const Catalogs &) = delete;
    Catalogs &operator=(const Catalogs &) = delete;

    CoDGametype gametypes;
    CoDSettings settings;
    CoDMapList maps;
    CoDPlaylists playlists;
    // During the handshake.
    CatalogConnectHooks hooks;
    FunctionParticipant mapListStep;
    FunctionParticipant playlistsStep;
};

} // namespace vx
