/*
 * Holds the maps of the last successful load in file order and builds the views by name afresh at
 * each call. The filtered view also depends on the server's ranked flag and cached dvars, so its
 * result can change without a new load.
 */
#include "catalogs/CoDMapList.h"

#include "catalogs/CatalogData.h"
#include "connection/GameServer.h"

namespace vx {

CoDMapList::CoDMapList(CatalogData &data, GameServer &server) : m_data(data), m_server(server) {}

bool CoDMapList::loadMapList()
{
    const auto data = m_data.maps();
    if (!data)
        return false;

    if (data->version)
        m_version = *data->version;
    m_maps = data->maps;
    m_mapListChanged.notify();
    return true;
}

std::map<std::string, MapInst> CoDMapList::list() const
{
    std::map<std::string, MapInst> byName;
    for (const auto &map : m_maps)
        byName.insert_or_assign(map.name, map);
    return byName;
}

std::map<std::string, MapInst> CoDMapList::filteredList() const
{
    auto maps = list();
    if (!m_server.isRanked())
        return maps;
    const auto dvars = m_server.dvarList();
    std::erase_if(maps, [&dvars](const auto &entry) {
        const auto &exclude = entry.second.excludeDvar;
        if (!exclude)
            return false;
        const auto cached = dvars.find(*exclude);
        // A dvar not in the cache excludes nothing: "1" removes the map, while "0" or no entry
        // keeps it.
        return cached != dvars.end() && cached->second != "0";
    });
    return maps;
}

std::string CoDMapList::findMapByDvar(const std::string &dvarName) const
{
    // The first match in file order wins, unlike in `list`.
    for (const auto &map : m_maps)
        if (map.dvarName == dvarName)
            return map.name;
    return dvarName;
}

} // namespace vx
