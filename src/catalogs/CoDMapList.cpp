#include "catalogs/CoDMapList.h"

#include "catalogs/DataFileLoader.h"
#include "connection/GameServer.h"
#include "base/XmlReading.h"

namespace vx {

CoDMapList::CoDMapList(DataFileLoader &loader, GameServer &server) : m_loader(loader), m_server(server) {}

bool CoDMapList::loadMapList()
{
    const auto document = m_loader.open(data_files::maps());
    if (!document)
        return false;

    if (auto version = documentVersion(*document))
        m_version = std::move(*version);
    static const pugi::xpath_query mapElements("//Map");
    auto nodes = mapElements.evaluate_node_set(*document);
    nodes.sort();
    m_maps.clear();
    for (const auto &node : nodes) {
        auto name = childText(node.node(), "name");
        if (!name)
            continue; // a map without a name cannot be listed by it
        m_maps.push_back({std::move(*name), childText(node.node(), "dvarName").value_or(std::string()),
                          childText(node.node(), "excludeDvar")});
    }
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
        return cached != dvars.end() && cached->second != "0";
    });
    return maps;
}

std::string CoDMapList::findMapByDvar(const std::string &dvarName) const
{
    for (const auto &map : m_maps)
        if (map.dvarName == dvarName)
            return map.name;
    return dvarName;
}

} // namespace vx
