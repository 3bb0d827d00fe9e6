/*
 * Translates between display names and dvar names by asking the two catalogs on each call, with
 * nothing cached, so changes in a catalog show at the next lookup.
 */
#include "maps/CatalogMapNames.h"

#include "catalogs/CoDGametype.h"
#include "catalogs/CoDMapList.h"

namespace vx {

std::string CatalogMapNames::gametypeNameForDvar(const std::string &dvarName) const
{
    return m_gametypes.findGametypeByDvar(dvarName);
}

std::string CatalogMapNames::mapNameForDvar(const std::string &dvarName) const
{
    return m_maps.findMapByDvar(dvarName);
}

std::optional<std::string> CatalogMapNames::gametypeDvarForName(const std::string &name) const
{
    // The search gives a null result for an unknown name, which must be tested before dvarName is
    // read.
    const auto gametype = m_gametypes.findGametypeByName(name);
    if (!gametype)
        return std::nullopt;
    return gametype->dvarName();
}

std::optional<std::string> CatalogMapNames::mapDvarForName(const std::string &name) const
{
    // Of two maps with one name the later wins, as in the catalog's list.
    std::optional<std::string> found;
    // The loop runs on after a match: if entries 2 and 5 share a name, the dvar name of entry 5 is
    // returned.
    for (const auto &map : m_maps.maps())
        if (map.name == name)
            found = map.dvarName;
    return found;
}

std::vector<std::string> CatalogMapNames::gametypeNames() const
{
    std::vector<std::string> names;
    for (const auto &gametype : m_gametypes.gametypes())
        names.push_back(gametype->name());
    return names;
}

std::vector<std::string> CatalogMapNames::mapNames() const
{
    // Names are copied in catalog order, and two maps with one name appear twice.
    std::vector<std::string> names;
    for (const auto &map : m_maps.maps())
        names.push_back(map.name);
    return names;
}

} // namespace vx
