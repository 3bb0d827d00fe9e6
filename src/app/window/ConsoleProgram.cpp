#include "app/window/ConsoleProgram.h"

#include "app/qt/QtBackgroundWorker.h"
#include "console/view/ConsoleModule.h"
#include "app/window/HelpMenu.h"
#include "app/window/MainTabWidget.h"
#include "app/window/MainWindow.h"
#include "app/window/WaitingExchange.h"
#include "base/Version.h"
#include "catalogs/Catalogs.h"
#include "config/view/ConfigBuilderModule.h"
#include "connection/CoDServer.h"
#include "connection/TabSetFollower.h"
#include "maps/view/MapsModule.h"
#include "modules/ModuleServices.h"
#include "overview/ServerOverview.h"
#include "overview/view/ServerOverviewWindow.h"
#include "platform/DesktopNotifier.h"
#include "modules/WindowModule.h"
#include "platform/FileWriter.h"
#include "platform/Paths.h"
#include "platform/Preferences.h"
#include "players/view/PlayersModule.h"
#include "playlists/view/PlaylistsModule.h"
#include "preferences/ConsolePreferences.h"
#include "preferences/PreferencesModel.h"
#include "preferences/view/PreferencesDialog.h"
#include "records/view/RecordsModule.h"
#include "rotations/CoDMapRotation.h"
#include "rotations/CoDMessageRotation.h"
#include "rotations/view/MessagesModule.h"
#include "servers/ConnectionController.h"
#include "servers/SavedServerStore.h"
#include "servers/view/ConnectionAreaWidget.h"
#include "servers/view/ConnectionModule.h"
#include "settings/view/SettingsModule.h"
#include "transport/ExchangeQueue.h"
#include "transport/RCon.h"
#include "transport/ServerQueues.h"
#include "widgets/QtDialogs.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QCoreApplication>
#include <QStatusBar>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace vx {

namespace {

// What the modules see of the main window.
class WindowForModules final : public ModuleWindow {
public:
    explicit WindowForModules(MainWindow &window) : m_window(window) {}

    void setTabPage(MainTab tab, QWidget *page) override { m_window.setTabPage(tab, page); }
    QMenu *commandMenu(const QString &title) override { return m_window.commandMenu(title); }
    void addCommandMenu(QMenu *menu) override { m_window.addCommandMenu(menu); }
    QWidget *widget() override { return &m_window; }
    MainTab selectedTab() const override { return m_window.tabs()->selectedTab(); }
    TabShownNotices &tabShown() override { return m_window.tabs()->tabShown(); }
    void setLeaveGuard(MainTab tab, std::function<bool()> mayLeave) override
    {
        m_window.tabs()->setLeaveGuard(tab, std::move(mayLeave));
    }
    int addCloseGuard(std::function<bool()> guard, std::function<void()> abandoned) override
    {
        return m_window.addCloseGuard(std::move(guard), std::move(abandoned));
    }
    void removeCloseGuard(int id) override { m_window.removeCloseGuard(id); }
    void closeWindow() override { m_window.close(); }
    void abandonClose() override { m_window.abandonClose(); }
    void showStatusMessage(const QString &text, int milliseconds) override
    {
        m_window.statusBar()->showMessage(text, milliseconds);
    }

private:
    MainWindow &m_window;
};

// The exchange with the one server: every request, from whichever thread,
// waits its turn in one first-in-first-out queue, a change is resent only
// after a wait fitted to the server's reply times, and a map command waits as
// long as the preference says (read at start) for the server to load the
// map. With a wait, the main thread keeps the window drawing meanwhile.
RConExchange programExchange(Preferences &preferences, BlockingWait *wait, MainWindow &window,
                             std::shared_ptr<const std::atomic<bool>> trafficLog, ServerQueues &queues)
{
    // Read once here, on the main thread: exchanges run on other threads,
    // where the preferences are not to be touched. The traffic log's switch
    // is an atomic the main thread sets when the preference changes.
    RConOptions options;
    options.trafficLog = std::move(trafficLog);
    // Unset or nonsense keeps the exchange's own default.
    if (const long long seconds = preferences.intValue(kMapCommandTimeoutKey); seconds > 0)
        options.mapCommandTimeout = std::chrono::seconds(std::min(seconds, kMapCommandTimeoutMaximum));
    RConExchange queued = queues.exchange(options);
    return wait ? waitingExchange(std::move(queued), *wait, &window) : queued;
}

// Until the desktop's own notifier is wired here, the overview's notices are
// only listed in its log.
class LogOnlyNotifier final : public DesktopNotifier {
public:
    bool notify(const std::string &, const std::string &) override { return false; }
};

} // namespace

struct ConsoleProgram::Parts {
    Parts(Alerts &alerts, Scheduler &scheduler, Preferences &preferences, Paths &paths, BlockingWait *wait,
          BackgroundWorker *worker, PasswordVault *vault)
        : ownWorker(worker ? nullptr : std::make_unique<QtBackgroundWorker>()),
          trafficLog(std::make_shared<std::atomic<bool>>(preferences.boolValue(kTrafficLogKey))),
          server(alerts, scheduler, programExchange(preferences, wait, window, trafficLog, queues), &exchangeWorker),
          services{server, alerts, scheduler, preferences, paths, writer, dialogs, worker ? *worker : *ownWorker},
          catalogs(server, alerts, paths, [] { QCoreApplication::exit(1); }),
          store(paths.dataFolder() / SavedServerStore::kFileName, preferences, paths.loginName(), writer, alerts,
                vault),
          connection(*connectionArea, server, store, preferences, moduleWindow),
          tabSet(server, *window.tabs()), preferencesModel(preferences, consolePreferences()),
          overview(scheduler, preferences, queues, queues.exchange(), notifier)
    {
        server.usePreferences(preferences);
        connectionArea->setStatusLine([this](const QString &text) { window.setStatusText(text); });
        window.addStatusButton(connectionArea->webPageButton());
        // The modules in the order they are built (and their close guards ask).
        console = add(std::make_unique<ConsoleModule>(server, moduleWindow, window.tabs()));
        players = add(std::make_unique<PlayersModule>(services, moduleWindow));
        add(std::make_unique<RecordsModule>(services, moduleWindow, *players,
                                            [this] { return server.host() + ":" + std::to_string(server.port()); }));
        playlists = add(std::make_unique<PlaylistsModule>(services, catalogs, moduleWindow));
        add(std::make_unique<SettingsModule>(services, catalogs, moduleWindow));
        messages = add(std::make_unique<MessagesModule>(services, moduleWindow));
        maps = add(std::make_unique<MapsModule>(services, catalogs, moduleWindow));
        configBuilder = add(std::make_unique<ConfigBuilderModule>(services, catalogs, moduleWindow, [this] {
            for (const auto &module : modules)
                module->serverValuesChanged();
        }));

        // The tabs' menus in the tabs' order.
        std::vector<WindowModule *> byTab;
        for (const auto &module : modules)
            byTab.push_back(module.get());
        const auto &tabOrder = MainTabWidget::allTabs();
        const auto place = [&tabOrder](const WindowModule *module) {
            return std::find(tabOrder.begin(), tabOrder.end(), module->firstTab()) - tabOrder.begin();
        };
        std::stable_sort(byTab.begin(), byTab.end(),
                         [&place](const WindowModule *a, const WindowModule *b) { return place(a) < place(b); });
        for (WindowModule *module : byTab)
            module->addCommands();
        // The version and the commit come from the build.
        help = std::make_unique<HelpMenu>(window, alerts,
                                          AboutFacts{kVersion, kBuildCommit,
                                                     QT_VERSION_STR, qVersion()},
                                          HelpMenu::documentFolders());

        registerParticipants();
        passwordSubscription = server.passwordChanges().subscribe([this](const std::string &) { maps->passwordChanged(); });
        // Said once per connection, and kept in the status bar.
        noticeSubscription = server.statusNotices().subscribe(
            [this](const std::string &text) { moduleWindow.showStatusMessage(QString::fromStdString(text), 0); });
        connection.controller().setDisconnectGuard([this] {
            for (const auto &module : modules)
                if (!module->mayDisconnect())
                    return false;
            return true;
        });
        serversSubscription = store.changed.subscribe([this](const SavedServerList &list) { overview.setServers(list); });
        connection.controller().start();
        addOverview(preferences);

        preferenceSubscription =
            preferencesModel.changed().subscribe([this](const std::string &key) { preferenceChanged(key); });
        QObject::connect(window.preferencesAction(), &QAction::triggered, &window, [this, &preferences] {
            if (!preferencesWindow)
                preferencesWindow = std::make_unique<PreferencesDialog>(preferencesModel, preferences, &window);
            preferencesWindow->reload();
            preferencesWindow->open();
        });
        window.keepStateIn(preferences);
    }
    // The modules go in the reverse of their making, before the window.
    ~Parts()
    {
        overviewWindow.reset();
        store.changed.unsubscribe(serversSubscription);
        preferencesWindow.reset();
        preferencesModel.changed().unsubscribe(preferenceSubscription);
        server.passwordChanges().unsubscribe(passwordSubscription);
        server.statusNotices().unsubscribe(noticeSubscription);
        while (!modules.empty())
            modules.pop_back();
    }
    Parts(const Parts &) = delete;
    Parts &operator=(const Parts &) = delete;

    // What can follow a preference while the program runs follows it here;
    // the rest is read at the next start.
    void preferenceChanged(const std::string &key)
    {
        if (key == kTrafficLogKey)
            trafficLog->store(preferencesModel.value(key) == PreferenceValue(true));
        else if (key == SavedServerStore::kKeyringKey)
            store.keyringPreferenceChanged();
        connection.preferenceChanged(key);
        overview.preferenceChanged(key);
        for (const auto &module : modules)
            module->preferenceChanged(key);
    }

    // Server > Server Overview (Ctrl+1), and at start when the preference says so.
    void addOverview(Preferences &preferences)
    {
        QMenu *menu = window.commandMenu(QStringLiteral("&Server"));
        QAction *quit = menu->actions().value(menu->actions().size() - 1);
        auto *show = new QAction(QStringLiteral("Server &Overview"), menu);
        show->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_1));
        show->setMenuRole(QAction::NoRole); // stays in the Server menu on macOS
        show->setObjectName(QStringLiteral("serverOverviewAction"));
        menu->insertAction(quit, show);
        menu->insertSeparator(quit);
        QObject::connect(show, &QAction::triggered, &window, [this] { showOverview(); });
        overview.start();
        // Once the loop runs, so it comes up after (over) the main window.
        if (preferences.boolValue(ServerOverview::kShowAtStartKey))
            QTimer::singleShot(0, &window, [this] { showOverview(); });
    }
    void showOverview()
    {
        if (!overviewWindow) {
            // The display names come from the catalogs, which otherwise load at a connection.
            catalogs.maps.loadMapList();
            catalogs.gametypes.loadGametypeList();
            overviewWindow = std::make_unique<ServerOverviewWindow>(
                overview, [this](const std::string &map) { return catalogs.maps.findMapByDvar(map); },
                [this](const std::string &gametype) { return catalogs.gametypes.findGametypeByDvar(gametype); });
            // Opening a server in a window of its own comes with the windows per server.
            overviewWindow->setOpenServer([](const std::string &) {});
        }
        overviewWindow->show();
        overviewWindow->raise();
        overviewWindow->activateWindow();
    }

    template <typename Module>
    Module *add(std::unique_ptr<Module> module)
    {
        Module *added = module.get();
        modules.push_back(std::move(module));
        return added;
    }

    // Each phase runs in registration order. Before an attempt: the map
    // catalog, the message rotations, the playlist catalog, the map
    // rotations. During the handshake: the catalogs, then the playlist
    // controls. After a successful attempt: the player list, then the Maps
    // tab. On disconnect: the map timer, then the message rotation. The
    // player list is emptied before an attempt and on disconnect.
    void registerParticipants()
    {
        using enum ConnectionPhase;
        const std::vector<ConnectionParticipant *> order{
            &catalogs.mapListStep, messages->participant(BeforeConnect),
            &catalogs.playlistsStep, maps->participant(BeforeConnect), players->participant(BeforeConnect),
            &catalogs.hooks, playlists->participant(DuringHandshake),
            players->participant(AfterConnect), maps->participant(AfterConnect),
            maps->participant(OnDisconnect), messages->participant(OnDisconnect), players->participant(OnDisconnect),
            // Load Config follows the connection.
            configBuilder->participant(BeforeConnect), configBuilder->participant(AfterConnect),
            configBuilder->participant(OnDisconnect),
        };
        for (ConnectionParticipant *participant : order)
            server.participants().add(*participant);
    }

    // Declared first so it goes last: the tab pages inside it are used by the
    // modules below until they are gone.
    // The area above the tabs; the window is its parent from the start.
    ConnectionAreaWidget *connectionArea = new ConnectionAreaWidget;
    MainWindow window{connectionArea};
    WindowForModules moduleWindow{window};
    std::unique_ptr<HelpMenu> help;
    QtDialogs dialogs{&window}; // the window's sheets, for every tab
    AtomicFileWriter writer; // every file the program writes goes through it
    // The loader's worker when main() hands in none. It outlives the modules.
    std::unique_ptr<QtBackgroundWorker> ownWorker;
    // Runs the exchanges that timers start, so that they never hold the
    // window's input. Its jobs hold nothing of the server's but copies.
    QtBackgroundWorker exchangeWorker;
    // The traffic log's switch: set here, read by every exchange on its thread.
    std::shared_ptr<std::atomic<bool>> trafficLog;
    // Every server's one queue: the window's connection and the overview's reads.
    ServerQueues queues;
    CoDServer server;
    ModuleServices services;
    Catalogs catalogs;
    std::vector<std::unique_ptr<WindowModule>> modules;
    ConsoleModule *console = nullptr;
    PlayersModule *players = nullptr;
    PlaylistsModule *playlists = nullptr;
    MessagesModule *messages = nullptr;
    MapsModule *maps = nullptr;
    ConfigBuilderModule *configBuilder = nullptr;
    SubscriptionId passwordSubscription = 0;
    SubscriptionId noticeSubscription = 0;
    SavedServerStore store;
    ConnectionModule connection;
    TabSetFollower tabSet;
    PreferencesModel preferencesModel;
    SubscriptionId preferenceSubscription = 0;
    // Made when first asked for; it goes before the model it edits.
    std::unique_ptr<PreferencesDialog> preferencesWindow;
    LogOnlyNotifier notifier;
    ServerOverview overview;
    SubscriptionId serversSubscription = 0;
    std::unique_ptr<ServerOverviewWindow> overviewWindow;
};

ConsoleProgram::ConsoleProgram(Alerts &alerts, Scheduler &scheduler, Preferences &preferences, Paths &paths,
                               BlockingWait *wait, BackgroundWorker *worker, PasswordVault *vault)
    : m_parts(std::make_unique<Parts>(alerts, scheduler, preferences, paths, wait, worker, vault))
{
}

ConsoleProgram::~ConsoleProgram() = default;

void ConsoleProgram::registerPreferenceDefaults(Preferences &preferences)
{
    preferences.registerDefaults(preferenceDefaults(consolePreferences()));
}

MainWindow &ConsoleProgram::window() { return m_parts->window; }
CoDMapRotation &ConsoleProgram::mapRotation() { return m_parts->maps->rotation(); }
CoDMessageRotation &ConsoleProgram::messageRotation() { return m_parts->messages->rotation(); }
CoDServer &ConsoleProgram::server() { return m_parts->server; }
HelpMenu &ConsoleProgram::help() { return *m_parts->help; }
ConnectionController &ConsoleProgram::connection() { return m_parts->connection.controller(); }
ConnectionAreaWidget &ConsoleProgram::connectionArea() { return m_parts->connection.area(); }
ConsoleView &ConsoleProgram::console() { return m_parts->console->view(); }

} // namespace vx
