#include "app/window/ConsoleProgram.h"

#include "servers/ConnectionController.h"
#include "platform/Paths.h"
#include "platform/Preferences.h"
#include "platform/FileWriter.h"
#include "servers/SavedServerStore.h"
#include "app/window/ConsoleInputLine.h"
#include "app/window/ConsoleOutputWidget.h"
#include "app/window/HistoryStepper.h"
#include "app/window/MainTabWidget.h"
#include "app/window/MainWindow.h"
#include "app/window/WaitingExchange.h"
#include "transport/ExchangeQueue.h"
#include "transport/RCon.h"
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
#include "playlists/ExclusionPicker.h"
#include "playlists/PlaylistController.h"
#include "playlists/view/PlaylistsView.h"
#include "settings/DvarSettingEditor.h"
#include "settings/SettingListController.h"
#include "settings/view/SettingListPane.h"
#include "settings/view/SettingsTabView.h"
#include "rotations/CoDMessageRotation.h"
#include "rotations/MessageRotationPlayer.h"
#include "rotations/view/MessageRotationMenu.h"
#include "rotations/view/MessagesView.h"
#include "maps/CatalogMapNames.h"
#include "maps/MapsController.h"
#include "maps/view/MapsPage.h"
#include "rotations/CoDMapRotation.h"
#include "widgets/QtDialogs.h"
#include "config/ConfigFileWriter.h"
#include "config/ConfigLoader.h"
#include "config/view/ConfigBuilderView.h"

#include <algorithm>
#include <chrono>

#include <QApplication>
#include <QStatusBar>

#include <QCoreApplication>
#include <QMenuBar>
#include <QToolButton>

#include <atomic>
#include <thread>

namespace vx {

namespace {

// Seconds a map command waits for the server to load the map and answer.
constexpr const char *kMapCommandTimeoutKey = "mapCommandTimeout";

struct Catalogs {
    Catalogs(CoDServer &server, Alerts &alerts, Paths &paths)
        : loader(paths, alerts, [] { QCoreApplication::exit(1); }), gametypes(loader), settings(loader, server),
          maps(loader, server), playlists(paths, alerts), hooks(gametypes, settings, [this] {
              if (updatePlaylistControls)
                  updatePlaylistControls();
          })
    {
    }
    DataFileLoader loader;
    CoDGametype gametypes;
    CoDSettings settings;
    CoDMapList maps;
    CoDPlaylists playlists;
    CatalogConnectHooks hooks;
    // Set by the Playlists tab once it exists; the handshake ends with it.
    std::function<void()> updatePlaylistControls;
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

struct Playlists {
    Playlists(CoDServer &server, Catalogs &catalogs, MainWindow &window, Alerts &alerts, Dialogs &dialogs)
        : view(new PlaylistsView),
          control(server, alerts, catalogs.playlists, catalogs.maps, catalogs.gametypes, *view,
                  exclusionPicker(dialogs, catalogs.maps, catalogs.gametypes))
    {
        window.setTabPage(MainTab::Playlists, view);
        view->attach(control);
        catalogs.updatePlaylistControls = [this] { control.updateControls(); };
    }
    PlaylistsView *view;
    PlaylistController control;
};

struct SettingsTabs {
    SettingsTabs(GameServer &server, Catalogs &catalogs, MainWindow &window, Alerts &alerts)
        : editor(server, alerts,
                 [&window](const std::string &why) {
                     QApplication::beep();
                     window.statusBar()->showMessage(QString::fromStdString(why), 5000);
                 }),
          ranked(new SettingsTabView(SettingsTabView::Kind::Ranked, editor)),
          unranked(new SettingsTabView(SettingsTabView::Kind::Unranked, editor)),
          rankedGroups(SettingListController::groupsOf(catalogs.settings), *ranked->groupsPane()),
          unrankedGroups(SettingListController::groupsOf(catalogs.settings), *unranked->groupsPane()),
          gametypes(SettingListController::gametypesOf(catalogs.gametypes), *unranked->gametypesPane())
    {
        window.setTabPage(MainTab::RankedSettings, ranked);
        window.setTabPage(MainTab::UnrankedSettings, unranked);
        ranked->groupsPane()->attach(rankedGroups);
        unranked->groupsPane()->attach(unrankedGroups);
        unranked->gametypesPane()->attach(gametypes);
    }
    DvarSettingEditor editor;
    SettingsTabView *ranked;
    SettingsTabView *unranked;
    SettingListController rankedGroups;
    SettingListController unrankedGroups;
    SettingListController gametypes;
};

// Unsaved edits of a rotation are settled before the window goes: Yes saves,
// No lets the edits go, Cancel (or a failed save) keeps the window open.
// Settled, the window is closed again and the next guard asks.
template <typename Traits>
int addRotationCloseGuard(MainWindow &window, RotationStore<Traits> &store)
{
    return window.addCloseGuard([&window, &store] {
        if (!store.unsavedChanges())
            return true;
        store.settleBeforeClose([&window, &store](bool mayClose) {
            if (!mayClose)
                return;
            store.setUnsavedChanges(false);
            window.close();
        });
        return false;
    });
}

// The Messages tab: the message rotation store, whose editing list the page
// shows and the player broadcasts, and the store's menu and buttons.
struct Messages {
    Messages(CoDServer &server, MainWindow &window, Alerts &alerts, Scheduler &scheduler, Preferences &preferences,
             Paths &paths, FileWriter &writer, Dialogs &dialogs)
        : rotation(paths.dataFolder() / MessageRotationTraits::kFileName, writer, preferences, alerts, dialogs),
          player(server, alerts, scheduler, preferences, rotation),
          view(new MessagesView(rotation, player, preferences)),
          menu(new MessageRotationMenu(rotation, *view, &window)), window(window)
    {
        window.setTabPage(MainTab::Messages, view);
        closeGuard = addRotationCloseGuard(window, rotation);
    }
    // The page and the menu follow the store and the player, so they go first.
    ~Messages()
    {
        window.removeCloseGuard(closeGuard);
        delete menu;
        delete view;
    }
    Messages(const Messages &) = delete;
    Messages &operator=(const Messages &) = delete;
    CoDMessageRotation rotation;
    MessageRotationPlayer player;
    MessagesView *view;
    MessageRotationMenu *menu;
    MainWindow &window;
    int closeGuard = 0;
};

// The Maps tab: its page and menu, the map rotation store and the controller.
struct Maps {
    Maps(CoDServer &server, Catalogs &catalogs, MainWindow &window, Alerts &alerts, Scheduler &scheduler,
         Preferences &preferences, Paths &paths, FileWriter &writer, Dialogs &dialogs)
        : page(new MapsPage), names(catalogs.gametypes, catalogs.maps),
          rotation(paths.dataFolder() / MapRotationTraits::kFileName, writer, preferences, alerts, dialogs),
          controller(server, names, *page, alerts, scheduler, preferences), catalogs(catalogs), window(window)
    {
        window.setTabPage(MainTab::Maps, page);
        window.menuBar()->addMenu(page->rotationMenu());
        // The menu bar's own button for menus that do not fit.
        for (auto *more : window.menuBar()->findChildren<QToolButton *>())
            if (more->accessibleName().isEmpty())
                more->setAccessibleName(QStringLiteral("More menus"));
        page->attach(controller, rotation, names, dialogs, preferences);
        mapsChanged = catalogs.maps.mapListChanged().subscribe([this] { page->refreshChoices(); });
        gametypesChanged = catalogs.gametypes.gametypeListChanges().subscribe([this](ChangePhase phase) {
            if (phase == ChangePhase::Changed)
                page->refreshChoices();
        });
        closeGuard = addRotationCloseGuard(window, rotation);
    }
    ~Maps()
    {
        // The page lives on with the window; it lets go of what goes now.
        page->detach();
        catalogs.maps.mapListChanged().unsubscribe(mapsChanged);
        catalogs.gametypes.gametypeListChanges().unsubscribe(gametypesChanged);
        window.removeCloseGuard(closeGuard);
    }
    Maps(const Maps &) = delete;
    Maps &operator=(const Maps &) = delete;

    MapsPage *page;
    CatalogMapNames names;
    CoDMapRotation rotation;
    MapsController controller;
    Catalogs &catalogs;
    MainWindow &window;
    SubscriptionId mapsChanged = 0;
    SubscriptionId gametypesChanged = 0;
    int closeGuard = 0;
};

struct ConfigBuilder {
    ConfigBuilder(CoDServer &server, Catalogs &catalogs, MainWindow &window, Alerts &alerts, Scheduler &scheduler,
                  FileWriter &files)
        : view(new ConfigBuilderView), writer(server, files, alerts, &PlayersView::currentDateText),
          loader(server, scheduler, alerts, view->progressWindow(), [this](std::function<void()> job) { run(job); })
    {
        window.setTabPage(MainTab::ConfigBuilder, view);
        view->attach(catalogs.settings, catalogs.gametypes, writer, loader);
        view->followTabs(window.tabs());
    }
    ~ConfigBuilder()
    {
        // The worker's last steps run on this thread: let them, then join.
        loader.cancelLoad();
        while (running)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        if (worker.joinable())
            worker.join();
    }
    // One load at a time on a thread of its own, until a worker service takes
    // the job.
    void run(const std::function<void()> &job)
    {
        if (worker.joinable())
            worker.join();
        running = true;
        worker = std::thread([this, job] {
            job();
            running = false;
        });
    }
    ConfigBuilderView *view;
    ConfigFileWriter writer;
    ConfigLoader loader;
    std::atomic<bool> running{false};
    std::thread worker;
};

// The exchange with the one server: every request, from whichever thread,
// waits its turn in one first-in-first-out queue, and a map command waits as
// long as the preference says for the server to load the map. With a wait,
// the main thread keeps the window drawing meanwhile.
RConExchange serverExchange(Preferences &preferences, BlockingWait *wait, MainWindow &window)
{
    RConExchange queued = queuedExchange(exchangeWithOptions([&preferences] {
        RConOptions options;
        // Unset or nonsense keeps the exchange's own default.
        if (const long long seconds = preferences.intValue(kMapCommandTimeoutKey); seconds > 0)
            options.mapCommandTimeout = std::chrono::seconds(std::min<long long>(seconds, 600));
        return options;
    }));
    return wait ? waitingExchange(std::move(queued), *wait, &window) : queued;
}

} // namespace

struct ConsoleProgram::Parts {
    Parts(Alerts &alerts, Scheduler &scheduler, Preferences &preferences, Paths &paths, BlockingWait *wait)
        : server(alerts, scheduler, serverExchange(preferences, wait, window)),
          catalogs(server, alerts, paths),
          players(server, window, alerts, scheduler, preferences),
          playlists(server, catalogs, window, alerts, dialogs), settingsTabs(server, catalogs, window, alerts),
          messages(server, window, alerts, scheduler, preferences, paths, writer, dialogs),
          maps(server, catalogs, window, alerts, scheduler, preferences, paths, writer, dialogs),
          config(server, catalogs, window, alerts, scheduler, writer),
          store(paths.dataFolder() / SavedServerStore::kFileName, preferences, paths.loginName(), writer, alerts),
          connection(window, server, store, preferences),
          console(server, *window.consoleOutput(), *window.consoleInput(), *window.historyStepper(), window.tabs()),
          tabSet(server, *window.tabs())
    {
        // The tabs' menus in the tabs' order.
        window.menuBar()->addMenu(messages.menu);
        registerParticipants();
        // Unapplied playlist exclusions are not lost without a word.
        window.tabs()->setLeaveGuard(MainTab::Playlists,
                                     [this] { return playlists.control.confirmLeavingUnappliedExclusions(); });
        connection.setDisconnectGuard([this] { return playlists.control.confirmLeavingUnappliedExclusions(); });
        window.attach(connection, console);
        connection.start();
    }

    // Each phase runs in registration order. Before an attempt: the map
    // catalog, the message rotations, the playlist catalog, the map
    // rotations. During the handshake: the catalogs, then the playlist
    // controls. After a successful attempt: the player list, then the Maps
    // tab. On disconnect: the map timer, then the message rotation.
    void registerParticipants()
    {
        mapListStep.before = [this] { catalogs.maps.loadMapList(); };
        messageRotationStep.before = [this] { messages.rotation.loadRotation(); };
        playlistsStep.before = [this] { catalogs.playlists.loadPlaylists(); };
        mapRotationStep.before = [this] { maps.rotation.loadRotation(); };
        playerListStep.after = [this] { players.list.updatePlayerList(); };
        mapsTabStep.after = [this] {
            maps.controller.updateMapList(MapsController::kEverything);
            maps.controller.autoupdateMapsChanged();
        };
        mapsTabStep.disconnect = [this] { maps.controller.stopMapTimer(); };
        messagesStep.disconnect = [this] { messages.player.stopRotation(); };
        ConnectionParticipants &participants = server.participants();
        participants.add(mapListStep);
        participants.add(messageRotationStep);
        participants.add(playlistsStep);
        participants.add(mapRotationStep);
        participants.add(catalogs.hooks);
        participants.add(playerListStep);
        participants.add(mapsTabStep);
        participants.add(messagesStep);
    }

    // Declared first so it goes last: the tab pages inside it are used by the
    // controllers below until they are gone.
    MainWindow window;
    QtDialogs dialogs{&window}; // the window's sheets, for every tab
    AtomicFileWriter writer; // every file the program writes goes through it
    CoDServer server;
    Catalogs catalogs;
    Players players;
    Playlists playlists;
    SettingsTabs settingsTabs;
    Messages messages;
    Maps maps;
    ConfigBuilder config;
    SavedServerStore store;
    ConnectionController connection;
    ConsoleController console;
    TabSetFollower tabSet;
    FunctionParticipant mapListStep;
    FunctionParticipant messageRotationStep;
    FunctionParticipant playlistsStep;
    FunctionParticipant mapRotationStep;
    FunctionParticipant playerListStep;
    FunctionParticipant mapsTabStep;
    FunctionParticipant messagesStep;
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
        {MapsController::kAutoupdateMapsKey, false},
        {MapsController::kAutoupdateMapsIntervalKey, 30LL},
        {SavedServerStore::kPassPhraseKey, std::string(SavedServerStore::kDefaultPassPhrase)},
        {ConnectionController::kWebPageKey, std::string()},
        {kMapCommandTimeoutKey, 30LL},
        {MessageRotationTraits::kCurrentNameKey, std::string()},
        {MessageRotationPlayer::kLoopPreference, false},
    });
}

MainWindow &ConsoleProgram::window() { return m_parts->window; }
CoDMapRotation &ConsoleProgram::mapRotation() { return m_parts->maps.rotation; }
CoDMessageRotation &ConsoleProgram::messageRotation() { return m_parts->messages.rotation; }
CoDServer &ConsoleProgram::server() { return m_parts->server; }
ConnectionController &ConsoleProgram::connection() { return m_parts->connection; }

} // namespace vx
