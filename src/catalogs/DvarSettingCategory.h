#pragma once

#include "catalogs/DvarSetting.h"

#include <memory>
#include <string>
#include <vector>

namespace vx {

// A display group inside one setting list. Its settings are always held
// sorted by name, case-sensitively, by character codes.
class DvarSettingCategory final : public DvarSettingTreeItem {
public:
    explicit DvarSettingCategory(std::string name) : m_name(std::move(name)) {}

    const std::string &name() const override { return m_name; }
    const std::vector<std::shared_ptr<DvarSetting>> &children() const { return m_children; }
    void setChildren(std::vector<std::shared_ptr<DvarSetting>> children);
    void addChild(std::shared_ptr<DvarSetting> setting);

    bool isLeaf() const override { return false; }
    std::size_t childCount() const override { return m_children.size(); }
    const DvarSettingTreeItem *childAt(std::size_t index) const override;

private:
    std::string m_name;
    std::vector<std::shared_ptr<DvarSetting>> m_children;
};

} // namespace vx
