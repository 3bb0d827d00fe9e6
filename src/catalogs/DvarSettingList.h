#pragma once

#include "catalogs/DvarSettingCategory.h"

#include <map>
#include <memory>
#include <optional>
#include <pugixml.hpp>
#include <string>
#include <vector>

namespace vx {

// A named list of settings: a gametype (with the gametype's dvar name) or a
// setting group. A copy shares the setting and category objects.
class DvarSettingList final : public DvarSettingTreeItem {
public:
    explicit DvarSettingList(std::string name = {}, std::optional<std::string> dvarName = std::nullopt);

    // From a "Gametype" or "SettingInst" element: "name", "dvarName" and every
    // "DvarSetting" at any depth below it, in document order. None when the
    // element has no "name" child.
    static std::shared_ptr<DvarSettingList> fromXml(const pugi::xml_node &element);

    const std::string &name() const override { return m_name; }
    void setName(std::string name) { m_name = std::move(name); }
    const std::optional<std::string> &dvarName() const { return m_dvarName; }
    void setDvarName(std::optional<std::string> dvarName) { m_dvarName = std::move(dvarName); }

    // Rebuilds both dictionaries. The first setting of a name wins; a setting
    // without a category goes into one named after the list.
    void setSettings(const std::vector<std::shared_ptr<DvarSetting>> &settings);

    const std::map<std::string, std::shared_ptr<DvarSetting>> &settingsList() const { return m_settingsList; }
    const std::map<std::string, std::shared_ptr<DvarSettingCategory>> &categorizedSettingsList() const
    {
        return m_categorizedSettingsList;
    }
    // By setting name, case ignored.
    std::vector<std::shared_ptr<DvarSetting>> settings() const;
    // The categories by name, case ignored.
    const std::vector<std::shared_ptr<DvarSettingCategory>> &children() const { return m_children; }

    bool isLeaf() const override { return false; }
    std::size_t childCount() const override { return m_children.size(); }
    const DvarSettingTreeItem *childAt(std::size_t index) const override;

private:
    std::string m_name;
    std::optional<std::string> m_dvarName;
    std::map<std::string, std::shared_ptr<DvarSetting>> m_settingsList;
    std::map<std::string, std::shared_ptr<DvarSettingCategory>> m_categorizedSettingsList;
    std::vector<std::shared_ptr<DvarSettingCategory>> m_children;
};

} // namespace vx
