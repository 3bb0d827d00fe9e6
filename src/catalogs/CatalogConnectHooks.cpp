/*
 * Loads the gametype and settings catalogs during the handshake and hands over the dvars they name
 * for checking. The server's ranked flag goes to the settings load and also decides whether the
 * gametypes' own dvars are listed at all. The playlist controls are updated only after the check
 * has succeeded.
 */
#include "catalogs/CatalogConnectHooks.h"

#include "catalogs/CoDGametype.h"
#include "catalogs/CoDSettings.h"

#include <set>
#include <string>
#include <vector>

namespace vx {

CatalogConnectHooks::CatalogConnectHooks(CoDGametype &gametypes, CoDSettings &settings,
                                         std::function<void()> updatePlaylistControls)
    : m_gametypes(gametypes), m_settings(settings), m_updatePlaylistControls(std::move(updatePlaylistControls))
{
}

CatalogDvars CatalogConnectHooks::loadCatalogsAndListDvars(bool ranked)
{
    m_gametypes.loadGametypeList();
    m_settings.loadSettings(ranked);

    // A dvar named by several settings of one list is listed once.
    const auto dvarsOf = [](const DvarSettingList &list, std::set<std::string> &seen) {
        std::vector<std::string> dvars;
        for (const auto &setting : list.settings())
            if (!setting->dvar().empty() && seen.insert(setting->dvar()).second)
                dvars.push_back(setting->dvar());
        return dvars;
    };
    CatalogDvars dvars;
    std::set<std::string> seen;
    // One set serves all groups, so a dvar named in two of them keeps only its first place.
    for (const auto &group : m_settings.sortedSettingsValues())
        for (auto &name : dvarsOf(*group, seen))
            dvars.settings.push_back(std::move(name));
    if (!ranked)
        for (const auto &[name, gametype] : m_gametypes.gametypeList()) {
            // A fresh set for each gametype: two gametypes may name the same dvar, and each must
            // list it.
            std::set<std::string> ownSeen;
            dvars.gametypes.emplace_back(gametype->dvarName().value_or(std::string()), dvarsOf(*gametype, ownSeen));
        }
    return dvars;
}

bool CatalogConnectHooks::duringHandshake(Handshake &handshake)
{
    if (!handshake.checkDvars(loadCatalogsAndListDvars(handshake.isRanked())))
        return false;
    updatePlaylistControls();
    return true;
}

void CatalogConnectHooks::updatePlaylistControls()
{
    // The callback is optional, and calling an empty std::function would throw.
    if (m_updatePlaylistControls)
        m_updatePlaylistControls();
}

} // namespace vx
