#include "playlists/view/PlaylistsModule.h"

#include "catalogs/Catalogs.h"
#include "connection/ModuleServices.h"
#include "playlists/ExclusionPicker.h"
#include "playlists/view/PlaylistsView.h"

namespace vx {

PlaylistsModule::PlaylistsModule(const ModuleServices &services, Catalogs &catalogs, ModuleWindow &window)
    : m_view(new PlaylistsView),
      m_control(services.server, services.alerts, catalogs.playlists, catalogs.maps, catalogs.gametypes, *m_view,
                exclusionPicker(services.dialogs, catalogs.maps, catalogs.gametypes))
{
    window.setTabPage(MainTab::Playlists, m_view);
    m_view->attach(m_control);
    // Unapplied playlist exclusions are not lost without a word.
    window.setLeaveGuard(MainTab::Playlists, [this] { return m_control.confirmLeavingUnappliedExclusions(); });
    m_duringHandshake.during = [this](Handshake &) {
        m_control.updateControls();
        return true;
    };
}

} // namespace vx
