#include "playlists/view/PlaylistsModule.h"

#include "catalogs/Catalogs.h"
#include "modules/ModuleServices.h"
#include "playlists/ExclusionPicker.h"
#include "playlists/view/PlaylistsView.h"

namespace vx {

PlaylistsModule::PlaylistsModule(const ModuleServices &services, Catalogs &catalogs, ModuleWindow &window)
    : m_window(window), m_view(new PlaylistsView),
      m_control(services.server, services.alerts, catalogs.playlists, catalogs.maps, catalogs.gametypes, *m_view,
                exclusionPicker(services.dialogs, catalogs.maps, catalogs.gametypes))
{
    window.setTabPage(MainTab::Playlists, m_view);
    m_view->attach(m_control);
    // Unapplied playlist exclusions are not lost without a word.
    window.setLeaveGuard(MainTab::Playlists, [this] { return m_control.confirmLeavingUnappliedExclusions(); });
    // Closing asks the same, but puts nothing back: a later guard may still
    // keep the window, and then the rows are there as they were.
    m_closeGuard = window.addCloseGuard(
        [this] {
            if (m_closeLetGo)
                return true;
            if (!m_control.mayLeaveUnappliedExclusions()) {
                m_window.abandonClose();
                return false;
            }
            m_closeLetGo = true;
            return true;
        },
        [this] { m_closeLetGo = false; });
    m_duringHandshake.during = [this](Handshake &) {
        m_control.updateControls();
        return true;
    };
}

PlaylistsModule::~PlaylistsModule() { m_window.removeCloseGuard(m_closeGuard); }

} // namespace vx
