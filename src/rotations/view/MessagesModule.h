#pragma once

#include "base/Observers.h"
#include "modules/WindowModule.h"
#include "players/PlayerInst.h"
#include "rotations/CoDMessageRotation.h"
#include "rotations/MessageRotationPlayer.h"

#include <functional>
#include <optional>
#include <vector>

namespace vx {

class GameServer;
class MessageRotationMenu;
class MessagesView;
class PlayerListController;
struct ModuleServices;

// The Messages tab over the program's one message rotation store (every
// window shows and edits the same rotations; its owner asks about unsaved
// edits before the program goes): the page shows its editing list, this
// window's player broadcasts it to this window's server, and the store's menu
// and buttons. The rotations load before every attempt; a disconnect stops
// the broadcasts.
class MessagesModule final : public WindowModule {
public:
    // The facts of the connected server (its dvars, by the catalogs' display
    // names) with the last player list this window read.
    using ServerFacts = std::function<MessageFacts(const std::optional<std::vector<PlayerInst>> &lastPlayers)>;

    MessagesModule(const ModuleServices &services, ServerFacts serverFacts, CoDMessageRotation &rotation,
                   PlayerListController &players, ModuleWindow &window);
    ~MessagesModule() override;
    MessagesModule(const MessagesModule &) = delete;
    MessagesModule &operator=(const MessagesModule &) = delete;

    MainTab firstTab() const override { return MainTab::Messages; }
    void addCommands() override;
    // The loop switch: the player reads it at every step; the page follows.
    void preferenceChanged(const std::string &key) override;
    // A config load or a set changed the cache: the preview follows.
    void serverValuesChanged() override;

    CoDMessageRotation &rotation() { return m_rotation; }

private:
    // The facts of this moment; none of the server's while not connected.
    MessageFacts currentFacts() const;

    ModuleWindow &m_window;
    GameServer &m_server;
    ServerFacts m_serverFacts;
    PlayerListController &m_players;
    SubscriptionId m_playersRead = 0;
    SubscriptionId m_tabShown = 0;
    std::optional<std::vector<PlayerInst>> m_lastPlayers;
    CoDMessageRotation &m_rotation;
    MessageRotationPlayer m_player;
    MessagesView *m_view;
    MessageRotationMenu *m_menu;
};

} // namespace vx
