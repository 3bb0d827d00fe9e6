/*
 * Keeps a view with a list of names, the settings of the selected entry and the selected row in
 * step with a catalog. A Source hides which catalog it is: functions read the names, settings and
 * selection, and two change signals say when to read again. A row picked in the view goes to the
 * catalog through select(), and the view is updated when the catalog reports the change. The
 * functions hold references, so the catalog has to outlive the controller.
 */
#include "settings/SettingListController.h"

#include "catalogs/CoDGametype.h"
#include "catalogs/CoDSettings.h"

namespace vx {

SettingListController::Source SettingListController::groupsOf(CoDSettings &settings)
{
    Source source;
    source.names = [&settings] {
        std::vector<std::string> names;
        for (const auto &group : settings.sortedSettingsValues())
            names.push_back(group->name());
        return names;
    };
    // The catalog remembers its selection by name, so the row is looked up afresh in the sorted
    // list each time. A name that is no longer there gives no row.
    source.selectedRow = [&settings]() -> std::optional<std::size_t> {
        const auto &selected = settings.selectedSettingList();
        if (!selected)
            return std::nullopt;
        const auto groups = settings.sortedSettingsValues();
        for (std::size_t i = 0; i < groups.size(); ++i)
            if (groups[i]->name() == *selected)
                return i;
        return std::nullopt;
    };
    // A row past the end, perhaps from a list that has since become shorter, is ignored.
    source.select = [&settings](std::size_t row) {
        const auto groups = settings.sortedSettingsValues();
        if (row < groups.size())
            settings.setSelectedSettingList(groups[row]->name());
    };
    source.settings = [&settings] { return settings.selectedSettings(); };
    source.listChanges = &settings.sortedSettingsValuesChanges();
    source.selectionChanges = &settings.selectedSettingsChanges();
    return source;
}

SettingListController::Source SettingListController::gametypesOf(CoDGametype &gametypes)
{
    Source source;
    source.names = [&gametypes] {
        std::vector<std::string> names;
        for (const auto &gametype : gametypes.gametypes())
            names.push_back(gametype->name());
        return names;
    };
    source.selectedRow = [&gametypes]() -> std::optional<std::size_t> {
        const auto &all = gametypes.gametypes();
        // Compares the entries themselves and not their names, unlike the groups above.
        for (std::size_t i = 0; i < all.size(); ++i)
            if (all[i] == gametypes.selectedSettingList())
                return i;
        return std::nullopt;
    };
    source.select = [&gametypes](std::size_t row) {
        if (row >= gametypes.gametypes().size())
            return;
        // A copy, so the entry stays valid for both calls even if the first one changes the list.
        const auto gametype = gametypes.gametypes()[row];
        gametypes.setSelectedGametypeList(gametype);
        // selectedRow() reads this second selection, so the row shown depends on it.
        gametypes.setSelectedSettingList(gametype);
    };
    source.settings = [&gametypes] { return gametypes.selectedSettings(); };
    source.listChanges = &gametypes.gametypeListChanges();
    source.selectionChanges = &gametypes.selectedSettingsChanges();
    return source;
}

SettingListController::SettingListController(Source source, SettingListView &view)
    : m_source(std::move(source)), m_view(view)
{
    // Only the Changed phase counts; in any other phase the catalog is not read.
    m_listSubscription = m_source.listChanges->subscribe([this](ChangePhase phase) {
        if (phase == ChangePhase::Changed)
            m_view.showListNames(m_source.names());
    });
    m_selectionSubscription = m_source.selectionChanges->subscribe([this](ChangePhase phase) {
        if (phase != ChangePhase::Changed)
            return;
        m_view.showSettings(m_source.settings());
        m_view.showSelectedRow(m_source.selectedRow());
    });
    // The subscriptions report later changes only, so the view gets its first contents here.
    showAll();
}

SettingListController::~SettingListController()
{
    // Both callbacks hold `this`, so they have to be gone before the controller is.
    m_source.listChanges->unsubscribe(m_listSubscription);
    m_source.selectionChanges->unsubscribe(m_selectionSubscription);
}

void SettingListController::showAll()
{
    m_view.showListNames(m_source.names());
    m_view.showSettings(m_source.settings());
    m_view.showSelectedRow(m_source.selectedRow());
}

void SettingListController::listSelectionChanged(std::size_t row)
{
    // If the view reports the row it was just told to show, the call ends here and cannot go round
    // in a circle. With no selection, every row counts as new.
    if (m_source.selectedRow() == row)
        return;
    m_source.select(row);
}

} // namespace vx
