#pragma once

#include "catalogs/CatalogConnectHooks.h"
#include "catalogs/CoDGametype.h"
#include "catalogs/CoDMapList.h"
#include "catalogs/CoDPlaylists.h"
#include "catalogs/CoDSettings.h"
#include "catalogs/DataFileLoader.h"
#include "connection/ConnectionParticipants.h"

#include <functional>

namespace vx {

class Alerts;
class GameServer;
class Paths;

// The four catalogs over the shipped data files, which every tab reads, and
// their parts in connecting: the map list and the playlists load before an
// attempt, the gametypes and settings during the handshake.
struct Catalogs final {
    // `quit` ends the program when a shipped data file is missing.
    Catalogs(GameServer &server, Alerts &alerts, Paths &paths, std::function<void()> quit)
        : loader(paths, alerts, std::move(quit)), gametypes(loader), settings(loader, server), maps(loader, server),
          playlists(paths, alerts), hooks(gametypes, settings, nullptr)
    {
        mapListStep.before = [this] { maps.loadMapList(); };
        playlistsStep.before = [this] { playlists.loadPlaylists(); };
    }
    Catalogs(const Catalogs &) = delete;
    Catalogs &operator=(const Catalogs &) = delete;

    DataFileLoader loader;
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
