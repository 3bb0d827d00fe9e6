#include "app/window/ConsoleProgram.h"

#include "servers/ConnectionController.h"
#include "platform/Paths.h"
#include "platform/Preferences.h"
#include "servers/SavedServerStore.h"
#include "app/window/CoDServerLink.h"
#include "app/window/MainTabWidget.h"
#include "app/window/MainWindow.h"
#include "app/window/WaitingExchange.h"
#include "connection/CoDServer.h"

#include "catalogs/CatalogConnectHooks.h"
#include "catalogs/CoDGametype.h"
#include "catalogs/CoDMapList.h"
#include "catalogs/CoDPlaylists.h"
#include "catalogs/CoDServerDvars.h"
#include "catalogs/CoDSettings.h"
#include "catalogs/DataFileLoader.h"
#include "players/CoDServerCommandSender.h"
#include "players/PlayerCommands.h"
#include "players/PlayerListController.h"
#include "players/PlayerListExport.h"
#include "players/view/PlayersView.h"

#include <QCoreApplication>

namespace vx {

namespace {

struct Catalogs {
    Catalogs(CoDServer &server, Alerts &alerts, Paths &paths)
        : loader(paths, alerts, [] { QCoreApplication::exit(1); }), dvars(server), gametypes(loader),
          settings(loader, dvars), maps(loader, dvars), playlists(paths, alerts), hooks(gametypes, settings)
    {
        server.setConnectHooks(&hooks);
    }
    DataFileLoader loader;
    CoDServerDvars dvars;
    CoDGametype gametypes;
    CoDSettings settings;
    CoDMapList maps;
    CoDPlaylists playlists;
    CatalogConnectHooks hooks;
};

struct Players {
    Players(CoDServer &server, MainWindow &window, Alerts &alerts, Scheduler &scheduler, Preferences &preferences)
        : view(new PlayersView), sender(server),
          list(sender, *view, scheduler, preferences,
               [&window] { return window.tabs()->selectedTab() == MainTab::Players; }),
          commands(sender, *view, alerts, list), exporter(*view, alerts, &PlayersView::currentDateText)
    {
        // The page belongs to the window from here on.
        window.setTabPage(MainTab::Players, view);
        view->attach(list, commands, exporter);
        list.setupAutoupdatePlayerTimer();
    }
    PlayersView *view;
    CoDServerCommandSender sender;
    PlayerListController list;
    PlayerCommands commands;
    PlayerListExport exporter;
};

} // namespace

struct ConsoleProgram::Parts {
    Parts(Alerts &alerts, Scheduler &scheduler, Preferences &preferences, Paths &paths, BlockingWait *wait)
        : server(alerts, scheduler, wait ? waitingExchange(defaultExchange(), *wait, &window) : defaultExchange()),
          catalogs(server, alerts, paths),
          players(server, window, alerts, scheduler, preferences),
          store(paths.dataFolder() / SavedServerStore::kFileName, preferences, paths.loginName()), link(server),
          connection(window, link, store, preferences, steps())
    {
        window.attach(connection, server);
        connection.start();
    }

    ConnectionSteps steps()
    {
        ConnectionSteps s;
        s.loadMapList = [this] { catalogs.maps.loadMapList(); };
        s.loadPlaylists = [this] { catalogs.playlists.loadPlaylists(); };
        s.updatePlayerList = [this] { players.list.updatePlayerList(); };
        // The message and map rotations and the Maps tab join here as they come.
        return s;
    }

    // Declared first so it goes last: the tab pages inside it are used by the
    // controllers below until they are gone.
    MainWindow window;
    CoDServer server;
    Catalogs catalogs;
    Players players;
    SavedServerStore store;
    CoDServerLink link;
    ConnectionController connection;
};

ConsoleProgram::ConsoleProgram(Alerts &alerts, Scheduler &scheduler, Preferences &preferences, Paths &paths,
                               BlockingWait *wait)
    : m_parts(std::make_unique<Parts>(alerts, scheduler, preferences, paths, wait))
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
