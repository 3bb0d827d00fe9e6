#pragma once

#include "connection/ConnectionParticipants.h"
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
    ConnectionParticipant *participant(ConnectionPhase phase) override;
    bool mayDisconnect() override { return m_control.confirmLeavingUnappliedExclusions(); }

private:
    PlaylistsView *m_view; // the window's
    PlaylistController m_control;
    FunctionParticipant m_duringHandshake;
};

} // namespace vx
