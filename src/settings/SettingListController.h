#pragma once

#include "base/Observers.h"
#include "settings/SettingListView.h"

#include <functional>

namespace vx {

class CoDGametype;
class CoDSettings;

// Keeps one list-and-outline view in step with a catalog: the setting groups
// of the settings catalog or the gametypes of the gametype catalog. Choosing
// a row selects that list in the catalog; the catalog's notices refill the
// view.
class SettingListController final {
public:
    // The catalog side, as one set of calls.
    struct Source {
        std::function<std::vector<std::string>()> names; // in the list's order
        std::function<std::optional<std::size_t>()> selectedRow;
        std::function<void(std::size_t)> select;
        std::function<std::vector<std::shared_ptr<DvarSettingCategory>>()> settings;
        Observers<ChangePhase> *listChanges = nullptr;
        Observers<ChangePhase> *selectionChanges = nullptr;
    };
    // The groups by name, case ignored.
    static Source groupsOf(CoDSettings &settings);
    // The gametypes in file order.
    static Source gametypesOf(CoDGametype &gametypes);

    SettingListController(Source source, SettingListView &view);
    ~SettingListController();
    SettingListController(const SettingListController &) = delete;
    SettingListController &operator=(const SettingListController &) = delete;

    // The administrator chose a row of the list.
    void listSelectionChanged(std::size_t row);
    // The settings' values changed on the server: the outline shows them again.
    void showSettingsAgain() { m_view.showSettings(m_source.settings()); }

private:
    void showAll();

    Source m_source;
    SettingListView &m_view;
    SubscriptionId m_listSubscription = 0;
    SubscriptionId m_selectionSubscription = 0;
};

} // namespace vx
