#pragma once

#include "modules/WindowModule.h"
#include "playlists/PlaylistController.h"

namespace vx {

class PlaylistsView;
struct Catalogs;
struct ModuleServices;

// The Playlists tab: its controls follow the catalogs at the end of the
// handshake and the server after a config load, and unapplied exclusions are
// asked about before the tab, the connection or the window is left.
class PlaylistsModule final : public WindowModule {
public:
    PlaylistsModule(const ModuleServices &services, Catalogs &catalogs, ModuleWindow &window);
    ~PlaylistsModule() override;
    PlaylistsModule(const PlaylistsModule &) = delete;
    PlaylistsModule &operator=(const PlaylistsModule &) = delete;

    MainTab firstTab() const override { return MainTab::Playlists; }
    bool mayDisconnect() override { return m_control.confirmLeavingUnappliedExclusions(); }
    void serverValuesChanged() override { m_control.serverValuesChanged(); }

private:
    ModuleWindow &m_window;
    PlaylistsView *m_view; // the window's
    PlaylistController m_control;
    int m_closeGuard = 0;
    // The administrator let the unapplied rows go for the close under way.
    bool m_closeLetGo = false;
};

} // namespace vx
