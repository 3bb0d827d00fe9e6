#pragma once

#include "catalogs/DvarSettingList.h"
#include "base/Observers.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vx {

class CatalogData;
class GameServer;

// The server settings of the settings tabs, in named groups: the ranked file's
// groups on a ranked server, the unranked file's otherwise.
class CoDSettings final {
public:
    using Group = std::shared_ptr<DvarSettingList>;

    CoDSettings(CatalogData &data, GameServer &server);

    // Reads the settings file that matches the server's ranked flag; the other
    // file is not touched. False when it could not be opened or parsed (an
    // alert was shown); the catalog then keeps its groups and selection.
    bool loadSettings();
    bool loadSettings(bool ranked);

    // By group name; of two groups with one name the later in the file wins.
    const std::map<std::string, Group> &settingsList() const { return m_settingsList; }
    // The groups by name, case ignored: the order of the group list.
    std::vector<Group> sortedSettingsValues() const;

    // The group whose settings both outlines show, by its name; none selects
    // nothing.
    void setSelectedSettingList(std::optional<std::string> groupName);
    const std::optional<std::string> &selectedSettingList() const { return m_selectedSettingList; }
    // The selected group's categories; empty when nothing is selected.
    std::vector<std::shared_ptr<DvarSettingCategory>> selectedSettings() const;

    // Around the replacement of the groups during a load.
    Observers<ChangePhase> &sortedSettingsValuesChanges() { return m_sortedSettingsValuesChanges; }
    // Around a change of `selectedSettings`; both outlines then expand their rows.
    Observers<ChangePhase> &selectedSettingsChanges() { return m_selectedSettingsChanges; }

private:
    CatalogData &m_data;
    GameServer &m_server;
    std::map<std::string, Group> m_settingsList;
    std::optional<std::string> m_selectedSettingList;
    Observers<ChangePhase> m_sortedSettingsValuesChanges;
    Observers<ChangePhase> m_selectedSettingsChanges;
};

} // namespace vx
