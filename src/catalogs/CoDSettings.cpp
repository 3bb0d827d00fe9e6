#include "catalogs/CoDSettings.h"

#include "catalogs/DataFileLoader.h"
#include "connection/GameServer.h"
#include "base/TextUtils.h"

namespace vx {

CoDSettings::CoDSettings(DataFileLoader &loader, GameServer &server) : m_loader(loader), m_server(server) {}

bool CoDSettings::loadSettings() { return loadSettings(m_server.isRanked()); }

bool CoDSettings::loadSettings(bool ranked)
{
    const auto document = m_loader.open(data_files::settings(ranked));
    if (!document)
        return false;

    m_sortedSettingsValuesChanges.notify(ChangePhase::AboutToChange);
    m_settingsList.clear();
    static const pugi::xpath_query groupElements("//SettingInst");
    auto nodes = groupElements.evaluate_node_set(*document);
    nodes.sort();
    for (const auto &node : nodes) {
        auto group = DvarSettingList::fromXml(node.node());
        // Voice settings are not edited here, whatever the case of the name.
        if (!group || caseInsensitiveCompare(group->name(), "voip") == 0)
            continue;
        m_settingsList[group->name()] = std::move(group);
    }
    m_sortedSettingsValuesChanges.notify(ChangePhase::Changed);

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
    if (found == m_settingsList.end())
        return {};
    return found->second->children();
}

} // namespace vx
