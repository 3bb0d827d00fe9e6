/*
 * Joins the list controller, the commands and the exporter to one view, which serves all three as
 * their player table. Tab changes and the connect and disconnect hooks then drive the list.
 */
#include "players/view/PlayersModule.h"

#include "modules/ModuleServices.h"
#include "players/view/PlayersView.h"
#include "widgets/LocaleDateText.h"

namespace vx {

PlayersModule::PlayersModule(const ModuleServices &services, ModuleWindow &window)
    : m_window(window), m_view(new PlayersView),
      m_list(services.server, *m_view, services.scheduler, services.preferences,
             [&window] { return window.selectedTab() == MainTab::Players; }),
      m_commands(services.server, *m_view, services.alerts, m_list),
      m_exporter(*m_view, services.files, services.alerts, &localeDateText)
{
    window.setTabPage(MainTab::Players, m_view);
    // The view stays disabled until it is attached, and its controls read the list, so the list
    // must be built by now.
    m_view->attach(m_list, m_commands, m_exporter);
    m_list.setupAutoupdatePlayerTimer();
    m_tabShown = window.tabShown().subscribe([this](std::optional<MainTab> tab, int) {
        if (tab == MainTab::Players)
            m_list.playersTabShown();
    });
    m_afterConnect.after = [this] { m_list.updatePlayerList(); };
    // The last server's players must not stay listed for Kick and Ban.
    m_beforeConnect.before = [this] { m_list.clear(); };
    m_onDisconnect.disconnect = [this] { m_list.clear(); };
}

// The subscribed callback captures `this`, so it has to be gone before the members are destroyed.
PlayersModule::~PlayersModule() { m_window.tabShown().unsubscribe(m_tabShown); }

void PlayersModule::preferenceChanged(const std::string &key)
{
    if (key != PlayerListController::kAutoUpdateKey && key != PlayerListController::kAutoUpdateTimeKey)
        return;
    // Both calls read the preferences afresh, so a change made outside this page reaches the timer
    // and the controls alike.
    m_list.setupAutoupdatePlayerTimer();
    m_view->syncAutoUpdateControls();
}

} // namespace vx
