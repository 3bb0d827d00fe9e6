/*
 * Declares the catalog-backed lookup, which holds references to both catalogs and no data of its
 * own.
 */
#pragma once

#include "maps/MapNames.h"

namespace vx {

class CoDGametype;
class CoDMapList;

// MapNames over the program's gametype and map catalogs.
class CatalogMapNames final : public MapNames {
public:
    // Both catalogs must outlive this object, because only references to them are kept.
    CatalogMapNames(const CoDGametype &gametypes, const CoDMapList &maps) : m_gametypes(gametypes), m_maps(maps) {}

    std::string gametypeNameForDvar(const std::string &dvarName) const override;
    std::string mapNameForDvar(const std::string &dvarName) const override;
    // The reverse lookups return an optional so that a caller can tell an unknown name from a
    // found one.
    std::optional<std::string> gametypeDvarForName(const std::string &name) const override;
    std::optional<std::string> mapDvarForName(const std::string &name) const override;
    std::vector<std::string> gametypeNames() const override;
    std::vector<std::string> mapNames() const override;

private:
    const CoDGametype &m_gametypes;
    const CoDMapList &m_maps;
};

} // namespace vx
