#pragma once

#include "modules/WindowModule.h"
#include "players/PlayerCommands.h"
#include "players/PlayerListController.h"
#include "players/PlayerListExport.h"

namespace vx {

class PlayersView;
struct ModuleServices;

// The Players tab: the player list with its timer, the player commands and
// the export. After a connect the list is read at once.
class PlayersModule final : public WindowModule {
public:
    PlayersModule(const ModuleServices &services, ModuleWindow &window);
    ~PlayersModule() override;
    PlayersModule(const PlayersModule &) = delete;
    PlayersModule &operator=(const PlayersModule &) = delete;

    MainTab firstTab() const override { return MainTab::Players; }
    // The refresh switch and interval: the timer and the page follow.
    void preferenceChanged(const std::string &key) override;

    PlayerListController &list() { return m_list; }
    PlayersView &view() { return *m_view; }

private:
    ModuleWindow &m_window;
    PlayersView *m_view; // the window's
    PlayerListController m_list;
    PlayerCommands m_commands;
    PlayerListExport m_exporter;
    SubscriptionId m_tabShown = 0;
};

} // namespace vx
