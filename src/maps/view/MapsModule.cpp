/*
 * Connects the Maps page and its controller to the window, the catalogs and the connection's
 * events. A connect fills the tab from the cache and starts the timer, or leaves the reading until
 * the tab is first shown. m_shownSinceConnect keeps that to one read per connection.
 */
#include "maps/view/MapsModule.h"

#include "catalogs/Catalogs.h"
#include "connection/ConnectionViews.h"
#include "connection/GameServer.h"
#include "maps/view/MapsPage.h"
#include "modules/ModuleServices.h"

#include <algorithm>

namespace vx {

// Members are built in the order the class declares them: the controller takes m_names and the
// page, so both must stay declared before it. The page gets the controller only afterwards,
// through attach.
MapsModule::MapsModule(const ModuleServices &services, Catalogs &catalogs, CoDMapRotation &rotation,
                       ModuleWindow &window)
    : m_window(window), m_server(services.server), m_catalogs(catalogs), m_page(new MapsPage), m_names(catalogs.gametypes, catalogs.maps),
      m_rotation(rotation),
      m_controller(services.server, m_names, *m_page, services.alerts, services.scheduler, services.preferences)
{
    window.setTabPage(MainTab::Maps, m_page);
    m_page->attach(m_controller, m_rotation, m_names, services.dialogs, services.preferences);
    m_mapsChanged = catalogs.maps.mapListChanged().subscribe([this] { m_page->refreshChoices(); });
    m_gametypesChanged = catalogs.gametypes.gametypeListChanges().subscribe([this](ChangePhase phase) {
        // The list announces more than one phase; the choices are rebuilt only once the change is
        // done.
        if (phase == ChangePhase::Changed)
            m_page->refreshChoices();
    });
    m_beforeConnect.before = [this] { m_rotation.loadRotation(); };
    m_afterConnect.after = [this] {
        // The handshake read every value the tab shows; a tab not in the
        // tab set reads nothing until it is shown.
        const auto tabs = tabSetFor(m_server.isRanked(), m_server.playlistsActive());
        m_shownSinceConnect = std::find(tabs.begin(), tabs.end(), MainTab::Maps) != tabs.end();
        if (m_shownSinceConnect)
            m_controller.updateMapListFromCache(MapsController::kEverything);
        m_controller.autoupdateMapsChanged();
        m_page->updateByteCount(); // the password now counts
    };
    m_tabShown = window.tabShown().subscribe([this](std::optional<MainTab> tab, int) {
        // Serves a tab that was left out at the connect. The flag is set before the read, so
        // showing the tab again does not repeat it.
        if (tab == MainTab::Maps && !m_shownSinceConnect && m_server.isConnected()) {
            m_shownSinceConnect = true;
            m_controller.updateMapListFromCache(MapsController::kEverything);
        }
    });
    m_onDisconnect.disconnect = [this] {
        // Reset so that the next connection reads its own values.
        m_shownSinceConnect = false;
        m_controller.stopMapTimer();
        m_page->updateByteCount();
    };
}

MapsModule::~MapsModule()
{
    // The page lives on with the window; it lets go of what goes now.
    m_page->detach();
    // These callbacks hold a plain `this`, and the catalogs and the window can still send notices
    // after the module is gone.
    m_catalogs.maps.mapListChanged().unsubscribe(m_mapsChanged);
    m_catalogs.gametypes.gametypeListChanges().unsubscribe(m_gametypesChanged);
    m_window.tabShown().unsubscribe(m_tabShown);
}

void MapsModule::addCommands() { m_window.addCommandMenu(m_page->rotationMenu()); }

void MapsModule::passwordChanged() { m_page->updateByteCount(); }

// The labels show the server's map, gametype and rotation again.
void MapsModule::serverValuesChanged() { m_controller.updateMapList(MapsController::kEverything); }

void MapsModule::preferenceChanged(const std::string &key)
{
    // Other preferences must not pass, as each call below restarts the timer and its wait.
    if (key != MapsController::kAutoupdateMapsKey && key != MapsController::kAutoupdateMapsIntervalKey)
        return;
    m_controller.autoupdateMapsChanged();
    m_page->syncAutoUpdateControls();
}

} // namespace vx
