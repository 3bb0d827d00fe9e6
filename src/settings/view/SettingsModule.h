#pragma once

#include "modules/WindowModule.h"
#include "settings/DvarSettingEditor.h"
#include "settings/SettingListController.h"

namespace vx {

class SettingsTabView;
struct Catalogs;
struct ModuleServices;

// The Ranked Settings and Unranked Settings tabs: the setting groups on both,
// the gametypes on the unranked one, and the one editor that sends a change.
class SettingsModule final : public WindowModule {
public:
    SettingsModule(const ModuleServices &services, Catalogs &catalogs, ModuleWindow &window);
    SettingsModule(const SettingsModule &) = delete;
    SettingsModule &operator=(const SettingsModule &) = delete;

    MainTab firstTab() const override { return MainTab::RankedSettings; }
    void serverValuesChanged() override;

private:
    DvarSettingEditor m_editor;
    SettingsTabView *m_ranked; // the window's
    SettingsTabView *m_unranked; // the window's
    SettingListController m_rankedGroups;
    SettingListController m_unrankedGroups;
    SettingListController m_gametypes;
};

} // namespace vx
