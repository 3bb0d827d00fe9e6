/*
 * Builds a setting list in memory from pairs of names, so that a test can hand the configuration
 * code a group without a catalogue; the list is returned with its settings in the order of the
 * pairs.
 */
#pragma once

#include "catalogs/DvarSettingList.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vx::test {

// A setting list of (setting name, dvar) pairs.
inline std::shared_ptr<DvarSettingList> settingList(const std::string &name,
                                                    const std::vector<std::pair<std::string, std::string>> &settings)
{
    auto list = std::make_shared<DvarSettingList>(name);
    std::vector<std::shared_ptr<DvarSetting>> made;
    for (const auto &[settingName, dvar] : settings)
        made.push_back(std::make_shared<DvarSetting>(settingName, dvar));
    list->setSettings(made);
    return list;
}

} // namespace vx::test
