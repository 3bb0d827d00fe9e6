#include "catalogs/CatalogConnectHooks.h"

#include "catalogs/CoDGametype.h"
#include "catalogs/CoDSettings.h"

#include <set>

namespace vx {

CatalogConnectHooks::CatalogConnectHooks(CoDGametype &gametypes, CoDSettings &settings,
                                         std::function<void()> updatePlaylistControls)
    : m_gametypes(gametypes), m_settings(settings), m_updatePlaylistControls(std::move(updatePlaylistControls))
{
}

std::vector<std::string> CatalogConnectHooks::loadCatalogsAndListDvars(bool ranked)
{
    m_gametypes.loadGametypeList();
    m_settings.loadSettings(ranked);

    std::vector<std::string> dvars;
    std::set<std::string> seen;
    // A dvar named by several settings is checked once, so an unknown one
    // raises one alert.
    const auto addSettingsOf = [&](const DvarSettingList &list) {
        for (const auto &setting : list.settings())
            if (!setting->dvar().empty() && seen.insert(setting->dvar()).second)
                dvars.push_back(setting->dvar());
    };
    for (const auto &group : m_settings.sortedSettingsValues())
        addSettingsOf(*group);
    if (!ranked)
        for (const auto &[name, gametype] : m_gametypes.gametypeList())
            addSettingsOf(*gametype);
    return dvars;
}

void CatalogConnectHooks::updatePlaylistControls()
{
    if (m_updatePlaylistControls)
        m_updatePlaylistControls();
}

} // namespace vx
