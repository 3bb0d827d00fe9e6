#include "app/window/ServerSession.h"

#include "app/qt/QtBackgroundWorker.h"
#include "app/window/HelpMenu.h"
#include "app/window/MainTabWidget.h"
#include "app/window/MainWindow.h"
#include "app/window/SharedParts.h"
#include "app/window/WaitingExchange.h"
#include "base/Version.h"
#include "catalogs/Catalogs.h"
#include "config/view/ConfigBuilderModule.h"
#include "connection/CoDServer.h"
#include "connection/TabSetFollower.h"
#include "console/view/ConsoleModule.h"
#include "maps/CatalogMapNames.h"
#include "maps/MessageFactsReading.h"
#include "maps/view/MapsModule.h"
#include "modules/ModuleServices.h"
#include "modules/WindowModule.h"
#include "platform/Preferences.h"
#include "players/view/PlayersModule.h"
#include "playlists/view/PlaylistsModule.h"
#include "preferences/ConsolePreferences.h"
#include "preferences/view/PreferencesDialog.h"
#include "records/view/RecordsModule.h"
#include "rotations/view/MessagesModule.h"
#include "rotations/view/RotationCloseGuard.h"
#include "servers/ConnectionController.h"
#include "servers/view/ConnectionAreaWidget.h"
#include "servers/view/ConnectionModule.h"
#include "settings/view/SettingsModule.h"
#include "transport/RCon.h"
#include "widgets/QtDialogs.h"

#include <QAction>
#include <QPushButton>
#include <QStatusBar>

#include <algorithm>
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

// The exchange with this session's server: every request, from whichever
// thread and whichever window, waits its turn in that server's one queue of
// the program (by its resolved address and port), a change is resent only
// after a wait fitted to the server's reply times, and a map command waits
// as long as the preference says (read when the session opens) for the
// server to load the map. With a wait, this window keeps drawing meanwhile.
RConExchange sessionExchange(SharedParts &shared, MainWindow &window)
{
    RConExchange queued = shared.queues.exchange(shared.exchangeOptions());
    return shared.wait ? waitingExchange(std::move(queued), *shared.wait, &window) : queued;
}

// Where this session's server is reached: looked up through the program's
// queues at every connection attempt (so every window and the overview agree
// on the address), with this window drawing meanwhile.
HostResolver sessionResolver(SharedParts &shared, MainWindow &window)
{
    HostResolver resolve = [&queues = shared.queues](const std::string &host) { return queues.resolve(host); };
    return shared.wait ? waitingResolver(std::move(resolve), *shared.wait, &window) : resolve;
}

} // namespace

struct ServerSession::Parts {
    Parts(SharedParts &shared, Hooks hooks)
        : shared(shared), hooks(std::move(hooks)),
          server(shared.alerts, shared.scheduler, sessionExchange(shared, window), &exchangeWorker,
                 sessionResolver(shared, window)),
          services{server, shared.alerts, shared.scheduler, shared.preferences, shared.paths, shared.writer, dialogs,
                   shared.worker},
          catalogs(server, shared.catalogData),
          connection(*connectionArea, server, shared.store, shared.preferences, moduleWindow),
          tabSet(server, *window.tabs())
    {
        server.usePreferences(shared.preferences);
        connectionArea->setStatusLine([this](const QString &text) {
            window.setStatusText(text);
            // Every change of the connection says so on the status line.
            window.setServerTitle(serverTitle());
        });
        window.addStatusButton(connectionArea->webPageButton());
        // The modules in the order they are built (and their close guards ask).
        console = add(std::make_unique<ConsoleModule>(server, moduleWindow, window.tabs()));
        players = add(std::make_unique<PlayersModule>(services, moduleWindow));
        add(std::make_unique<RecordsModule>(services, *shared.records, moduleWindow, *players,
                                            [this] { return server.host() + ":" + std::to_string(server.port()); }));
        playlists = add(std::make_unique<PlaylistsModule>(services, catalogs, moduleWindow));
        add(std::make_unique<SettingsModule>(services, catalogs, moduleWindow));
        messages = add(std::make_unique<MessagesModule>(
            services,
            [this](const std::optional<std::vector<PlayerInst>> &lastPlayers) {
                return messageFacts([this](const std::string &name) { return server.dvarValue(name); }, mapNames,
                                    lastPlayers, std::nullopt);
            },
            shared.messageRotation, players->list(), moduleWindow));
        maps = add(std::make_unique<MapsModule>(services, catalogs, shared.mapRotation, moduleWindow));
        configBuilder = add(std::make_unique<ConfigBuilderModule>(services, catalogs, moduleWindow, [this] {
            for (const auto &module : modules)
                module->serverValuesChanged();
        }));
        // The shared stores ask about unsaved edits only when the program goes.
        storeGuards = {addRotationCloseGuard(moduleWindow, shared.messageRotation, this->hooks.closesProgram),
                       addRotationCloseGuard(moduleWindow, shared.mapRotation, this->hooks.closesProgram)};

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
        if (this->hooks.openServer)
            connection.area().setOpenInNewWindow(this->hooks.openServer);
        if (this->hooks.quit)
            window.setQuitHandler(this->hooks.quit);
        // The version and the commit come from the build.
        help = std::make_unique<HelpMenu>(window, shared.alerts,
                                          AboutFacts{kVersion, kBuildCommit, QT_VERSION_STR, qVersion()},
                                          HelpMenu::documentFolders());

        registerParticipants();
        passwordSubscription =
            server.passwordChanges().subscribe([this](const std::string &) { maps->passwordChanged(); });
        // Said once per connection, and kept in the status bar.
        noticeSubscription = server.statusNotices().subscribe(
            [this](const std::string &text) { moduleWindow.showStatusMessage(QString::fromStdString(text), 0); });
        connection.controller().setDisconnectGuard([this] {
            for (const auto &module : modules)
                if (!module->mayDisconnect())
                    return false;
            return true;
        });
        connection.controller().start();

        QObject::connect(window.preferencesAction(), &QAction::triggered, &window, [this] {
            if (!preferencesWindow)
                preferencesWindow =
                    std::make_unique<PreferencesDialog>(this->shared.preferencesModel, this->shared.preferences, &window);
            preferencesWindow->reload();
            preferencesWindow->open();
        });
        window.keepStateIn(shared.preferences);
    }
    // The connection closes first, then the modules go in the reverse of
    // their making, before the window.
    ~Parts()
    {
        if (server.isConnected()) {
            server.participants().onDisconnect();
            server.disconnect();
        }
        preferencesWindow.reset();
        for (int guard : storeGuards)
            moduleWindow.removeCloseGuard(guard);
        server.passwordChanges().unsubscribe(passwordSubscription);
        server.statusNotices().unsubscribe(noticeSubscription);
        while (!modules.empty())
            modules.pop_back();
    }
    Parts(const Parts &) = delete;
    Parts &operator=(const Parts &) = delete;

    QString serverTitle()
    {
        const std::string label = connection.controller().connectedLabel();
        if (label.empty())
            return {};
        if (label != ConnectionController::kQuickConnectLabel)
            return QString::fromStdString(label);
        return QString::fromStdString(server.host() + ":" + std::to_string(server.port()));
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

    SharedParts &shared;
    Hooks hooks;
    // Declared first so it goes last: the tab pages inside it are used by the
    // modules below until they are gone.
    // The area above the tabs; the window is its parent from the start.
    ConnectionAreaWidget *connectionArea = new ConnectionAreaWidget;
    MainWindow window{connectionArea};
    WindowForModules moduleWindow{window};
    std::unique_ptr<HelpMenu> help;
    QtDialogs dialogs{&window}; // the window's sheets, for every tab
    // Runs the exchanges that timers start, so that they never hold the
    // window's input. Its jobs hold nothing of the server's but copies.
    QtBackgroundWorker exchangeWorker;
    CoDServer server;
    ModuleServices services;
    Catalogs catalogs;
    // The display names the Messages tab's placeholders say maps and gametypes by.
    CatalogMapNames mapNames{catalogs.gametypes, catalogs.maps};
    std::vector<std::unique_ptr<WindowModule>> modules;
    ConsoleModule *console = nullptr;
    PlayersModule *players = nullptr;
    PlaylistsModule *playlists = nullptr;
    MessagesModule *messages = nullptr;
    MapsModule *maps = nullptr;
    ConfigBuilderModule *configBuilder = nullptr;
    std::vector<int> storeGuards;
    SubscriptionId passwordSubscription = 0;
    SubscriptionId noticeSubscription = 0;
    ConnectionModule connection;
    TabSetFollower tabSet;
    // Made when first asked for; it goes before the window.
    std::unique_ptr<PreferencesDialog> preferencesWindow;
};

ServerSession::ServerSession(SharedParts &shared, Hooks hooks)
    : m_parts(std::make_unique<Parts>(shared, std::move(hooks)))
{
}

ServerSession::~ServerSession() = default;

MainWindow &ServerSession::window() { return m_parts->window; }
CoDServer &ServerSession::server() { return m_parts->server; }
ConnectionController &ServerSession::connection() { return m_parts->connection.controller(); }
ConnectionAreaWidget &ServerSession::connectionArea() { return m_parts->connection.area(); }
ConsoleView &ServerSession::console() { return m_parts->console->view(); }
HelpMenu &ServerSession::help() { return *m_parts->help; }
Dialogs &ServerSession::dialogs() { return m_parts->dialogs; }
QString ServerSession::serverTitle() const { return m_parts->serverTitle(); }
std::string ServerSession::connectedLabel() const { return m_parts->connection.controller().connectedLabel(); }

void ServerSession::preferenceChanged(const std::string &key)
{
    m_parts->connection.preferenceChanged(key);
    for (const auto &module : m_parts->modules)
        module->preferenceChanged(key);
}

} // namespace vx
