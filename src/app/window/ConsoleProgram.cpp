#include "app/window/ConsoleProgram.h"

#include "servers/ConnectionController.h"
#include "platform/Paths.h"
#include "platform/Preferences.h"
#include "servers/SavedServerStore.h"
#include "app/window/ConsoleInputLine.h"
#include "app/window/ConsoleOutputWidget.h"
#include "app/window/HistoryStepper.h"
#include "app/window/MainTabWidget.h"
#include "app/window/MainWindow.h"
#include "connection/CoDServer.h"
#include "connection/ConsoleController.h"
#include "connection/TabSetFollower.h"

#include "catalogs/CatalogConnectHooks.h"
#include "catalogs/CoDGametype.h"
#include "catalogs/CoDMapList.h"
#include "catalogs/CoDPlaylists.h"
#include "catalogs/CoDSettings.h"
#include "catalogs/DataFileLoader.h"
#include "players/PlayerCommands.h"
#include "players/PlayerListController.h"
#include "players/PlayerListExport.h"
#include "players/view/PlayersView.h"

#include <QCoreApplication>

namespace vx {

namespace {

struct Catalogs {
    Catalogs(CoDServer &server, Alerts &alerts, Paths &paths)
        : loader(paths, alerts, [] { QCoreApplication::exit(1); }), gametypes(loader), settings(loader, server),
          maps(loader, server), playlists(paths, alerts), hooks(gametypes, settings)
    {
    }
    DataFileLoader loader;
    CoDGametype gametypes;
    CoDSettings settings;
    CoDMapList maps;
    CoDPlaylists playlists;
    CatalogConnectHooks hooks;
};

struct Players {
    Players(CoDServer &server, MainWindow &window, Alerts &alerts, Scheduler &scheduler, Preferences &preferences)
        : view(new PlayersView),
          list(server, *view, scheduler, preferences,
               [&window] { return window.tabs()->selectedTab() == MainTab::Players; }),
          commands(server, *view, alerts, list), exporter(*view, alerts, &PlayersView::currentDateText)
    {
        // The page belongs to the window from here on.
        window.setTabPage(MainTab::Players, view);
        view->attach(list, commands, exporter);
        list.setupAutoupdatePlayerTimer();
    }
    PlayersView *view;
    PlayerListController list;
    PlayerCommands commands;
    PlayerListExport exporter;
};

} // namespace

struct ConsoleProgram::Parts {
    Parts(Alerts &alerts, Scheduler &scheduler, Preferences &preferences, Paths &paths)
        : server(alerts, scheduler),
          catalogs(server, alerts, paths),
          players(server, window, alerts, scheduler, preferences),
          store(paths.dataFolder() / SavedServerStore::kFileName, preferences, paths.loginName()),
          connection(window, server, store, preferences),
          console(server, *window.consoleOutput(), *window.consoleInput(), *window.historyStepper(), window.tabs()),
          tabSet(server, *window.tabs())
    {
        registerParticipants();
        window.attach(connection, console);
        connection.start();
    }

    // Each phase runs in registration order. Before an attempt: the map
    // catalog, the message rotations, the playlist catalog, the map
    // rotations. During the handshake: the catalogs, then the playlist
    // controls. After a successful attempt: the player list, then the Maps
    // tab. On disconnect: the map timer, then the message rotation. The
    // rotations, the Maps tab and the playlist controls join as they come.
    void registerParticipants()
    {
        mapListStep.before = [this] { catalogs.maps.loadMapList(); };
        playlistsStep.before = [this] { catalogs.playlists.loadPlaylists(); };
        playerListStep.after = [this] { players.list.updatePlayerList(); };
        ConnectionParticipants &participants = server.participants();
        participants.add(mapListStep);
        participants.add(playlistsStep);
        participants.add(catalogs.hooks);
        participants.add(playerListStep);
    }

    // Declared first so it goes last: the tab pages inside it are used by the
    // controllers below until they are gone.
    MainWindow window;
    CoDServer server;
    Catalogs catalogs;
    Players players;
    SavedServerStore store;
    ConnectionController connection;
    ConsoleController console;
    TabSetFollower tabSet;
    FunctionParticipant mapListStep;
    FunctionParticipant playlistsStep;
    FunctionParticipant playerListStep;
};

ConsoleProgram::ConsoleProgram(Alerts &alerts, Scheduler &scheduler, Preferences &preferences, Paths &paths)
    : m_parts(std::make_unique<Parts>(alerts, scheduler, preferences, paths))
{
}

ConsoleProgram::~ConsoleProgram() = default;

void ConsoleProgram::registerPreferenceDefaults(Preferences &preferences)
{
    preferences.registerDefaults({
        {PlayerListController::kAutoUpdateTimeKey, 30LL},
        {PlayerListController::kAutoUpdateKey, false},
        {"autoupdateMaps", false},
        {"autoupdateMapsInterval", 30LL},
        {SavedServerStore::kPassPhraseKey, std::string(SavedServerStore::kDefaultPassPhrase)},
        {ConnectionController::kWebPageKey, std::string()},
    });
}

MainWindow &ConsoleProgram::window() { return m_parts->window; }
CoDServer &ConsoleProgram::server() { return m_parts->server; }
ConnectionController &ConsoleProgram::connection() { return m_parts->connection; }

} // namespace vx
