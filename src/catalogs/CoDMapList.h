#pragma once

#include "catalogs/MapInst.h"
#include "base/Observers.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vx {

class CatalogData;
class GameServer;

// The game's maps, read at every connection attempt; answers lookups between
// display names and the names the server knows.
class CoDMapList final {
public:
    CoDMapList(CatalogData &data, GameServer &server);

    // Reads the maps file. False when it could not be opened or parsed (an
    // alert was shown); the catalog then keeps its maps.
    bool loadMapList();

    // In file order, as the Maps tab lists them.
    const std::vector<MapInst> &maps() const { return m_maps; }
    // By display name; of two maps with one name the later wins.
    std::map<std::string, MapInst> list() const;
    // `list` without the maps whose map pack the ranked server excludes: a
    // cached exclusion dvar that is anything but "0". An unranked server
    // excludes nothing.
    std::map<std::string, MapInst> filteredList() const;
    // The display name for a map's server name; an unknown name is given back
    // unchanged.
    std::string findMapByDvar(const std::string &dvarName) const;

    // The map selected in the Maps tab's list.
    void setSelectedMap(std::optional<MapInst> map) { m_selectedMap = std::move(map); }
    const std::optional<MapInst> &selectedMap() const { return m_selectedMap; }

    const std::string &version() const { return m_version; }

    // After the maps were replaced by a load.
    Observers<> &mapListChanged() { return m_mapListChanged; }

private:
    CatalogData &m_data;
    GameServer &m_server;
    std::vector<MapInst> m_maps;
    std::optional<MapInst> m_selectedMap;
    std::string m_version;
    Observers<> m_mapListChanged;
};

} // namespace vx
