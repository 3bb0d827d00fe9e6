#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace vx {

class GameServer;

// A node of the settings outlines: a setting list at the root, its categories,
// and their settings as leaves.
class DvarSettingTreeItem {
public:
    virtual ~DvarSettingTreeItem() = default;

    virtual bool isLeaf() const = 0;
    virtual std::size_t childCount() const = 0;
    // None when `index` is out of range.
    virtual const DvarSettingTreeItem *childAt(std::size_t index) const = 0;
    virtual const std::string &name() const = 0;
    // A category's description is empty; a list is never shown as a row.
    virtual std::string settingDescription() const { return {}; }
    // Only a setting has a value; a category's value cell stays empty.
    virtual std::optional<std::string> dvarValue(const GameServer &) const { return std::nullopt; }
};

} // namespace vx
