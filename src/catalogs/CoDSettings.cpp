/*
 * Replaces the setting groups from the catalog data and tracks which one is selected. A load swaps
 * the groups first and then selects again, so observers hear of the two steps separately. The
 * selection is kept as a name and looked up on each request.
 */
#include "catalogs/CoDSettings.h"

#include "catalogs/CatalogData.h"
#include "connection/GameServer.h"
#include "base/TextUtils.h"

namespace vx {

CoDSettings::CoDSettings(CatalogData &data, GameServer &server) : m_data(data), m_server(server) {}

bool CoDSettings::loadSettings() { return loadSettings(m_server.isRanked()); }

bool CoDSettings::loadSettings(bool ranked)
{
    const auto data = m_data.settings(ranked);
    // Leaving before the first notification keeps observers from reacting to a failed load.
    if (!data)
        return false;

    m_sortedSettingsValuesChanges.notify(ChangePhase::AboutToChange);
    m_settingsList = data->groups;
    m_sortedSettingsValuesChanges.notify(ChangePhase::Changed);

    // The first sorted name is selected even if the former group still exists.
    const auto names = sortedKeys(m_settingsList);
    setSelectedSettingList(names.empty() ? std::nullopt : std::optional<std::string>(names.front()));
    return true;
}

std::vector<CoDSettings::Group> CoDSettings::sortedSettingsValues() const { return valuesSortedByKey(m_settingsList); }

void CoDSettings::setSelectedSettingList(std::optional<std::string> groupName)
{
    m_selectedSettingsChanges.notify(ChangePhase::AboutToChange);
    m_selectedSettingList = std::move(groupName);
    m_selectedSettingsChanges.notify(ChangePhase::Changed);
}

std::vector<std::shared_ptr<DvarSettingCategory>> CoDSettings::selectedSettings() const
{
    if (!m_selectedSettingList)
        return {};
    const auto found = m_settingsList.find(*m_selectedSettingList);
    // The setter does not check names, so an unknown group ends here.
    if (found == m_settingsList.end())
        return {};
    return found->second->children();
}

} // namespace vx
