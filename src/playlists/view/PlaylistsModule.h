#pragma once

#include "playlists/PlaylistController.h"
#include "widgets/WindowModule.h"

namespace vx {

class PlaylistsView;
struct Catalogs;
struct ModuleServices;

// The Playlists tab: its controls follow the catalogs at the end of the
// handshake, and unapplied exclusions are asked about before the tab or the
// connection is left.
class PlaylistsModule final : public WindowModule {
public:
    PlaylistsModule(const ModuleServices &services, Catalogs &catalogs, ModuleWindow &window);
    PlaylistsModule(const PlaylistsModule &) = delete;
    PlaylistsModule &operator=(const PlaylistsModule &) = delete;

    MainTab firstTab() const override { return MainTab::Playlists; }
    bool mayDisconnect() override { return m_control.confirmLeavingUnappliedExclusions(); }

private:
    PlaylistsView *m_view; // the window's
    PlaylistController m_control;
};

} // namespace vx
