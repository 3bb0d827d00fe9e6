#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vx {

class DvarSettingCategory;

// A list of setting lists (the groups, or the gametypes) beside the outline
// of the chosen one's settings.
class SettingListView {
public:
    virtual ~SettingListView() = default;

    virtual void showListNames(const std::vector<std::string> &names) = 0;
    virtual void showSelectedRow(std::optional<std::size_t> row) = 0;
    // The outline reloads from these, every category open.
    virtual void showSettings(const std::vector<std::shared_ptr<DvarSettingCategory>> &categories) = 0;
};

} // namespace vx
