/*
 * Ties the rotation store, this window's player and the page together and keeps the quick message
 * preview current. Connecting, disconnecting, a new player list, changed server values and showing
 * the tab each lead to refreshPreview(), which calls back into currentFacts() for fresh values.
 * The player uses the same callback.
 */
#include "rotations/view/MessagesModule.h"

#include "connection/GameServer.h"
#include "modules/ModuleServices.h"
#include "players/PlayerListController.h"
#include "rotations/view/MessageRotationMenu.h"
#include "rotations/view/MessagesView.h"

#include <chrono>

namespace vx {

// The view asks for the facts while it is still being built, so m_server, m_serverFacts and
// m_lastPlayers have to stay declared before m_view. The view also needs m_player, and the menu
// needs m_view.
MessagesModule::MessagesModule(const ModuleServices &services, ServerFacts serverFacts, CoDMessageRotation &rotation,
                               PlayerListController &players, ModuleWindow &window)
    : m_window(window), m_server(services.server), m_serverFacts(std::move(serverFacts)), m_players(players),
      m_rotation(rotation),
      m_player(services.server, services.alerts, services.scheduler, services.preferences, m_rotation,
               [this] { return currentFacts(); }),
      m_view(new MessagesView(m_rotation, m_player, services.preferences, [this] { return currentFacts(); })),
      m_menu(new MessageRotationMenu(m_rotation, *m_view, window.widget()))
{
    window.setTabPage(MainTab::Messages, m_view);
    m_beforeConnect.before = [this] { m_rotation.loadRotation(); };
    m_afterConnect.after = [this] { m_view->refreshPreview(); };
    m_onDisconnect.disconnect = [this] {
        m_player.stopRotation();
        // Dropped before the preview is redrawn, so that the next server is not described with
        // this one's players.
        m_lastPlayers.reset();
        m_view->refreshPreview();
    };
    m_playersRead = m_players.refreshed().subscribe([this](const std::vector<PlayerInst> &rows) {
        m_lastPlayers = rows;
        m_view->refreshPreview();
    });
    // The map and the time move on while the tab is hidden.
    m_tabShown = window.tabShown().subscribe([this](std::optional<MainTab> tab, int) {
        if (tab == MainTab::Messages)
            m_view->refreshPreview();
    });
}

// The page and the menu follow the store and the player, so they go first.
MessagesModule::~MessagesModule()
{
    // These callbacks use m_view, so they are cut off before it is deleted. The menu goes before
    // the view because its own subscription writes to the view's label.
    m_window.tabShown().unsubscribe(m_tabShown);
    m_players.refreshed().unsubscribe(m_playersRead);
    delete m_menu;
    delete m_view;
}

void MessagesModule::addCommands() { m_window.addCommandMenu(m_menu); }

void MessagesModule::preferenceChanged(const std::string &key)
{
    if (key == MessageRotationPlayer::kLoopPreference)
        m_view->syncLoopControl();
}

void MessagesModule::serverValuesChanged() { m_view->refreshPreview(); }

MessageFacts MessagesModule::currentFacts() const
{
    const auto now = localDateTime(std::chrono::system_clock::now());
    // Without a connection, or without a source of facts, only the time is filled in.
    if (!m_server.isConnected() || !m_serverFacts) {
        MessageFacts facts;
        facts.now = now;
        return facts;
    }
    MessageFacts facts = m_serverFacts(m_lastPlayers);
    // Set last, so this moment's time replaces whatever the source put there.
    facts.now = now;
    return facts;
}

} // namespace vx
