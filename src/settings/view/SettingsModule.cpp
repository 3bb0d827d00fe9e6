/*
 * Joins the two settings tabs to the catalogs: all panes share one editor, and each pane has a
 * controller of its own.
 */
#include "settings/view/SettingsModule.h"

#include "catalogs/Catalogs.h"
#include "modules/ModuleServices.h"
#include "settings/view/SettingListPane.h"
#include "settings/view/SettingsTabView.h"

#include <QApplication>

namespace vx {

// Members are built in the order of their declaration, and this relies on it: the tabs take the
// editor, and the controllers take the tabs' panes. The editor's callbacks hold a reference to the
// window, which must outlive their use.
SettingsModule::SettingsModule(const ModuleServices &services, Catalogs &catalogs, ModuleWindow &window)
    : m_editor(services.server, services.alerts,
               [&window](const std::string &why) {
                   QApplication::beep();
                   window.showStatusMessage(QString::fromStdString(why), 5000);
               },
               [&window] { window.showStatusMessage(QString(), 0); }),
      m_ranked(new SettingsTabView(SettingsTabView::Kind::Ranked, m_editor)),
      m_unranked(new SettingsTabView(SettingsTabView::Kind::Unranked, m_editor)),
      m_rankedGroups(SettingListController::groupsOf(catalogs.settings), *m_ranked->groupsPane()),
      m_unrankedGroups(SettingListController::groupsOf(catalogs.settings), *m_unranked->groupsPane()),
      m_gametypes(SettingListController::gametypesOf(catalogs.gametypes), *m_unranked->gametypesPane())
{
    window.setTabPage(MainTab::RankedSettings, m_ranked);
    window.setTabPage(MainTab::UnrankedSettings, m_unranked);
    // The panes keep the addresses of these members, which stay put because the module can be
    // neither copied nor moved.
    m_ranked->groupsPane()->attach(m_rankedGroups);
    m_unranked->groupsPane()->attach(m_unrankedGroups);
    m_unranked->gametypesPane()->attach(m_gametypes);
}

void SettingsModule::serverValuesChanged()
{
    // Only the outlines reload; the lists and their selected rows stay as they are.
    m_rankedGroups.showSettingsAgain();
    m_unrankedGroups.showSettingsAgain();
    m_gametypes.showSettingsAgain();
}

} // namespace vx
