/*
 * Keeps one overview of the saved servers for the whole program, and runs bans and tasks on them
 * without a window of their own. Parts feeds the store's list into the overview, whose reads go to
 * the records, whose rows drive the tasks and the history chart, and whose seen players drive the
 * ban enforcement. The overview window, its chart and the fleet commands are made at the first
 * show; the rest works without them. Bans and tasks share one ServerConnection for a server,
 * attached on headlessWorker.
 */
#include "app/window/ProgramOverview.h"

#include "app/qt/QtBackgroundWorker.h"
#include "app/window/MainWindow.h"
#include "app/window/SharedParts.h"
#include "base/PlainNumber.h"
#include "catalogs/Catalogs.h"
#include "connection/CoDServer.h"
#include "maps/CatalogMapNames.h"
#include "overview/ServerOverview.h"
#include "overview/fleet/FleetRun.h"
#include "overview/fleet/view/FleetCommands.h"
#include "overview/fleet/view/FleetRunSheet.h"
#include "overview/view/ServerOverviewWindow.h"
#include "platform/Paths.h"
#include "platform/Preferences.h"
#include "records/FleetBanEnforcer.h"
#include "records/RecordsWrite.h"
#include "records/view/ServerHistoryChart.h"
#include "maps/MapRotationText.h"
#include "triggers/TaskServers.h"

#include <QAction>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <map>
#include <mutex>

namespace vx {

namespace {

// Wall-clock time in whole seconds since the epoch, the fraction cut off: 12.9 seconds give 12.
// The fleet parts, the enforcer and the task runs are handed this same function and readHistory
// calls it, so they all go by one clock.
RecordTime nowSeconds()
{
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

} // namespace

// The order of the members counts. They are built from top to bottom, so the connections, the
// worker and the tasks exist when the constructor's body first calls followTaskServers. They are
// destroyed from bottom to top, so tasks goes before headlessWorker, and that before connections.
struct ProgramOverview::Parts {
    // SharedParts is kept by reference and has to outlive this object. Its records must be set
    // already, since the enforcer is given them dereferenced.
    Parts(SharedParts &shared, DesktopNotifier &notifier, Hooks hooks)
        : shared(shared), hooks(std::move(hooks)),
          overview(shared.scheduler, shared.preferences, shared.queues, shared.queues.exchange(shared.exchangeOptions()),
                   notifier),
          catalogServer(shared.alerts, shared.scheduler),
          catalogs(catalogServer, shared.catalogData),
          mapNames(catalogs.gametypes, catalogs.maps),
          fleet{shared.scheduler, shared.queues.exchange(shared.exchangeOptions()), &shared.preferences, shared.records.get(),
                shared.paths.loginName(), nowSeconds},
          enforcer(*shared.records, shared.paths.loginName(), nowSeconds)
    {
        // The callbacks run after the constructor has returned, so they go through the member,
        // this->shared, and not through the parameter of the same name.
        overview.setRecordSink([this](const ServerReadRecord &read) {
            this->shared.records->write(ServerReadWrite{read});
        });
        overview.setPlayersSeen(
            [this](const std::string &server, const std::vector<PlayerInst> &players) { enforce(server, players); });
        // Passwords may be read later than the list. Each one read hands the whole list over
        // again, so the overview gets the entry with its password.
        const auto follow = [this] { overview.setServers(this->shared.store.latest()); };
        listSubscription = shared.store.listChanged().subscribe(follow);
        passwordSubscription =
            shared.store.passwordsRead().subscribe([follow](const std::string &, const std::string &) { follow(); });
        // A store that was loaded earlier may have announced its list before the subscription
        // stood, so its present contents are taken at once.
        if (shared.store.loaded())
            follow();
        taskRowsSubscription = overview.rowsChanged.subscribe([this] { followTaskServers(); });
        // The rows may have been filled just above, before the subscription to them, so the tasks
        // are brought up to date once by hand.
        followTaskServers();
    }

    ~Parts()
    {
        // The subscriptions end first, so no notice reaches an object that is half taken down. The
        // one made in makeWindow exists only if the window does.
        shared.store.listChanged().unsubscribe(listSubscription);
        shared.store.passwordsRead().unsubscribe(passwordSubscription);
        overview.rowsChanged.unsubscribe(taskRowsSubscription);
        if (window)
            overview.rowsChanged.unsubscribe(rowsSubscription);
        // The commands were given a bare pointer to the window, so they go before it.
        commands.reset();
        window.reset();
    }

    void show()
    {
        if (!window)
            makeWindow();
        window->show();
        window->raise();
        window->activateWindow();
    }

    // Runs once, when show finds no window. The window comes first because the chart and its timer
    // hang from it, and the commands come before addCommandButtons, whose buttons call them.
    void makeWindow()
    {
        // The display names come from the catalogs, which a window loads at a connection.
        catalogs.maps.loadMapList();
        catalogs.gametypes.loadGametypeList();
        window = std::make_unique<ServerOverviewWindow>(
            overview, [this](const std::string &map) { return catalogs.maps.findMapByDvar(map); },
            [this](const std::string &gametype) { return catalogs.gametypes.findGametypeByDvar(gametype); });
        window->setOpenServer([this](const std::string &label) { hooks.openServer(label); });

        // The slot's layout makes the chart a child within the window, so Qt deletes it with the
        // window, and the timer with the chart. The bare pointers kept here own nothing.
        chart = new ServerHistoryChart([this](const std::string &map) { return catalogs.maps.findMapByDvar(map); });
        window->historySlot()->layout()->addWidget(chart);
        QObject::connect(window.get(), &ServerOverviewWindow::currentServerChanged, chart,
                         [this](const QString &) { readHistory(); });
        QObject::connect(chart, &ServerHistoryChart::rangeChosen, chart,
                         [this](ServerHistoryChart::Span) { readHistory(); });
        // Each read adds to the chart: read again a little after a round of reads.
        historyTimer = new QTimer(chart);
        historyTimer->setSingleShot(true);
        historyTimer->setInterval(2000);
        QObject::connect(historyTimer, &QTimer::timeout, chart, [this] { readHistory(); });
        // A running timer is not started again: changes at 0, 0.5 and 1.9 seconds lead to one read
        // at 2 seconds, and a steady flow of changes cannot put the read off for good.
        rowsSubscription = overview.rowsChanged.subscribe([this] {
            if (!historyTimer->isActive())
                historyTimer->start();
        });
        readHistory();

        commands = std::make_unique<FleetCommands>(
            window.get(), fleet, [this] { return this->shared.store.latest(); }, shared.mapRotation, mapNames);
        addCommandButtons();
    }

    void addCommandButtons()
    {
        // The member pointer says which command a button runs, so one click handler serves the
        // whole table.
        struct Command {
            const char *title;
            const char *name;
            void (FleetCommands::*run)(const std::vector<std::string> &);
        };
        static const Command kCommands[] = {
            {"Send Message…", "overviewSendMessage", &FleetCommands::sendMessage},
            {"Run Command…", "overviewRunCommand", &FleetCommands::runCommand},
            {"Load Config…", "overviewLoadConfig", &FleetCommands::loadConfig},
            {"Set Map Rotation…", "overviewSetMapRotation", &FleetCommands::setMapRotation},
        };
        std::vector<QPushButton *> buttons;
        for (const Command &command : kCommands) {
            auto *button = new QPushButton(QCoreApplication::translate("ProgramOverview", command.title));
            button->setObjectName(QString::fromLatin1(command.name));
            // Nothing is selected for it yet; the selectedServersChanged handler below enables the
            // buttons.
            button->setEnabled(false);
            window->commandSlot()->layout()->addWidget(button);
            // The selection is read at the click and not when the button is made, so the command
            // goes to the servers selected at that moment.
            QObject::connect(button, &QPushButton::clicked, window.get(), [this, run = command.run] {
                const std::vector<std::string> labels = window->selectedLabels();
                if (labels.empty())
                    return;
                // The rotations' names and the gametypes come from the catalogs.
                if (run == &FleetCommands::setMapRotation) {
                    catalogs.maps.loadMapList();
                    catalogs.gametypes.loadGametypeList();
                }
                ((*commands).*run)(labels);
            });
            buttons.push_back(button);
        }
        // The list of buttons is copied into the handler, because the local one ends with this
        // method. The buttons themselves belong to the window.
        QObject::connect(window.get(), &ServerOverviewWindow::selectedServersChanged, window.get(), [this, buttons] {
            const bool any = !window->selectedLabels().empty();
            for (QPushButton *button : buttons)
                button->setEnabled(any);
        });
        // Once every part is in place.
        window->keepGeometryIn(shared.preferences);
    }

    // The selected server's reads over the chart's span, from the records.
    void readHistory()
    {
        if (!window || !chart)
            return;
        // The window knows a server by its label, the records by its address; the row leads from
        // one to the other.
        const OverviewRow *row = overview.row(window->currentLabel());
        if (!row) {
            chart->clear(QCoreApplication::translate("ProgramOverview", "No server selected"));
            return;
        }
        // One second past now, so a read stamped within the current second still lies before the
        // end. At second 10000 a span of 3600 gives the range 6401 to 10001.
        const RecordTime to = nowSeconds() + 1;
        const RecordTime from = to - ServerHistoryChart::spanSeconds(chart->span());
        const std::string server = row->address;
        // Numbers the question. If question 6 is asked while 5 is still open, the answer to 5 no
        // longer matches historyAsked and is dropped, whichever order the answers come in.
        const std::uint64_t asked = ++historyAsked;
        shared.records->serverHistory(
            server, from, to, [this, asked, from, to](std::vector<ServerReadRecord> reads, RecordsResult result) {
                // Only the answer to the last question is drawn.
                if (asked != historyAsked || !chart)
                    return;
                if (!result.ok)
                    chart->clear(QCoreApplication::translate("ProgramOverview", "Records unavailable"));
                else
                    chart->showHistory(reads, from, to);
            });
    }

    // The console's bans on a server no window is connected to, through the
    // overview's connection to it, made only once one of the players seen is
    // banned there (the enforcer reads the slots again first).
    void enforce(const std::string &server, const std::vector<PlayerInst> &players)
    {
        // Without the hook no server counts as connected, and each one goes on to the enforcer.
        if (hooks.connectedServers && hooks.connectedServers().contains(server))
            return;
        // The players are reported by address but the store is searched by label, so the row is
        // looked up first. A server with no row or no saved entry is passed over.
        const OverviewRow *row = nullptr;
        for (const OverviewRow &each : overview.rows())
            if (each.address == server)
                row = &each;
        const auto saved = row ? shared.store.latest().find(row->label) : shared.store.latest().end();
        if (!row || saved == shared.store.latest().end())
            return;
        ServerConnection &connection = connectionFor(server);
        {
            // The worker may be copying the target just now. Setting it anew each time lets the
            // next attach see a password changed since.
            std::lock_guard lock(connection.lock);
            connection.target = saved->second;
        }
        // A weak reference, which keeps nothing alive: the posted call may come up after this
        // object is gone, and then it must not call into the enforcer.
        std::weak_ptr<int> alive = this->alive;
        // Attaching waits on the network, so it runs on the worker, and the outcome comes back
        // through the scheduler. A failed attach hands the enforcer a null server; the error text
        // is not used on this path.
        enforcer.enforce(server, players, [this, alive, handle = &connection](FleetBanEnforcer::ServerReady ready) {
            headlessWorker.runInBackground([this, alive, handle, ready = std::move(ready)] {
                std::string error;
                GameServer *attached = attachedServer(*handle, error);
                this->shared.scheduler.postDelayed(std::chrono::milliseconds(0), [alive, attached, ready] {
                    if (!alive.expired())
                        ready(attached);
                });
            });
        });
    }

    // A saved server no window shows is reached through one connection of
    // the overview's, for its bans and its tasks alike: attached on the
    // worker the first time either needs it, again after its password
    // changed. The target is set on the main thread, read on the worker.
    struct ServerConnection {
        // Guards the target alone, and is held just long enough to set or copy it.
        std::mutex lock;
        SavedServer target;
        std::unique_ptr<CoDServer> server;
        std::string attachedPassword; // the worker's
        bool attached = false;        // the worker's
    };

    // Tasks are kept by the server's resolved address, so a server is named
    // to them once a read has resolved it (at once for an IPv4 address).
    void followTaskServers()
    {
        std::vector<std::string> identities;
        for (const OverviewRow &row : overview.rows()) {
            // A row whose address is still its plain host and port, and which has not been read
            // yet, is left out until a later rows change.
            const bool resolved = row.lastRead || row.address != row.host + ":" + row.port;
            const auto saved = shared.store.latest().find(row.label);
            if (!resolved || saved == shared.store.latest().end())
                continue;
            identities.push_back(row.address);
            ServerConnection &connection = connectionFor(row.address);
            std::lock_guard lock(connection.lock);
            connection.target = saved->second;
        }
        // The tasks get the full list every time and not the difference, so a server that has left
        // the rows or the store is simply missing from it. Its connection stays in the map.
        tasks.setServers(identities);
        for (const OverviewRow &row : overview.rows())
            if (row.facts && !row.facts->map.empty())
                tasks.noteMap(row.address, row.facts->map);
    }

    // Makes the connection at the first request, not yet attached, and keeps it as long as this
    // object lives. Nothing takes entries out of the map, so the pointers that the worker's jobs
    // and the task runs hold stay good. Two requests for the same address get the same connection.
    ServerConnection &connectionFor(const std::string &identity)
    {
        std::unique_ptr<ServerConnection> &connection = connections[identity];
        if (!connection) {
            connection = std::make_unique<ServerConnection>();
            connection->server = std::make_unique<CoDServer>(shared.alerts, shared.scheduler,
                                                             shared.queues.exchange(shared.exchangeOptions()),
                                                             &headlessWorker);
        }
        return *connection;
    }

    // On the worker: the server's connection, attached with its saved password.
    static GameServer *attachedServer(ServerConnection &connection, std::string &error)
    {
        // Works on a copy, so the lock is not held during the attach and the main thread can set a
        // new target meanwhile without waiting.
        SavedServer target;
        {
            std::lock_guard lock(connection.lock);
            target = connection.target;
        }
        if (!target.password) {
            error = "The server's password could not be read. Nothing was sent.";
            return nullptr;
        }
        // At most five digits keeps std::stoll well within its range: "28960" passes, "289600" is
        // refused before anything is sent.
        if (!isDigitString(target.port) || target.port.size() > 5) {
            error = "\"" + target.port + "\" is no port number. Nothing was sent.";
            return nullptr;
        }
        // An attached connection is used again as long as the saved password is the one it was
        // attached with; a changed password falls through to a new attach.
        if (connection.attached && connection.attachedPassword == *target.password)
            return connection.server.get();
        const RConReply attached = connection.server->attach(target.host, std::stoll(target.port), *target.password);
        // After a failure both marks are cleared, so the next call tries to attach again.
        connection.attached = attached.ok();
        connection.attachedPassword = attached.ok() ? *target.password : std::string();
        if (!attached.ok()) {
            // The reply's own text tells more, so the general sentence stands in only when the
            // reply is empty.
            error = attached.text.empty() ? "The server could not be reached. Nothing was sent." : attached.text;
            return nullptr;
        }
        return connection.server.get();
    }

    // Gathers what the tasks of one server run with. No server is contacted here: the attach waits
    // inside the access function until a run asks for the server.
    TaskRunParts taskRunParts(const std::string &identity)
    {
        ServerConnection *connection = &connectionFor(identity);
        auto access = workerServerAccess(headlessWorker, shared.scheduler, [connection](std::string &error) {
            return attachedServer(*connection, error);
        });
        // The rotation's text names maps and gametypes as the catalogs do.
        auto rotation = [this](const std::string &name, std::string &) -> std::optional<BuiltRotation> {
            // Looked up by name at each call, so a rotation edited since the task was made is
            // taken as it stands now, and one that is gone gives no text.
            const auto found = shared.mapRotation.rotationList().find(name);
            if (found == shared.mapRotation.rotationList().end())
                return std::nullopt;
            // The text is built with mapNames, which reads from these two catalogs, so they are
            // loaded first.
            catalogs.maps.loadMapList();
            catalogs.gametypes.loadGametypeList();
            return buildRotationText(found->second.rotationList, mapNames);
        };
        TaskRunParts parts{shared.scheduler, [] { return std::chrono::system_clock::now(); }, std::move(access),
                           identity, shared.records.get(), shared.paths.loginName(), nowSeconds, withMinutes,
                           std::move(rotation)};
        return parts;
    }

    SharedParts &shared;
    Hooks hooks;
    ServerOverview overview;
    // The catalogs the overview names maps and gametypes by, over a server
    // they never connect to; their data is every window's.
    CoDServer catalogServer;
    // Built on catalogServer, as mapNames below is built on the catalogs, so the three keep this
    // order.
    Catalogs catalogs;
    CatalogMapNames mapNames;
    FleetParts fleet;
    FleetBanEnforcer enforcer;
    // The connections of the servers no window shows, and the thread they
    // are made and used on, which goes first.
    std::map<std::string, std::unique_ptr<ServerConnection>> connections;
    QtBackgroundWorker headlessWorker;
    // Every saved server's tasks; they go before the connections they run on.
    TaskServers tasks{shared.paths.dataFolder(), shared.writer, shared.alerts,
                      [this](const std::string &identity) { return taskRunParts(identity); }};
    // Destroyed before the tasks, the worker and the connections, so a posted call that comes up
    // after them finds it expired.
    std::shared_ptr<int> alive = std::make_shared<int>(0);
    QObject context; // what the window's deferred showing runs in
    std::unique_ptr<ServerOverviewWindow> window;
    ServerHistoryChart *chart = nullptr; // the window's
    QTimer *historyTimer = nullptr;      // the chart's
    std::uint64_t historyAsked = 0;
    std::unique_ptr<FleetCommands> commands;
    SubscriptionId listSubscription = 0;
    SubscriptionId passwordSubscription = 0;
    SubscriptionId rowsSubscription = 0;
    SubscriptionId taskRowsSubscription = 0;
};

ProgramOverview::ProgramOverview(SharedParts &shared, DesktopNotifier &notifier, Hooks hooks)
    : m_parts(std::make_unique<Parts>(shared, notifier, std::move(hooks)))
{
}

// Defined here because the unique pointer can delete Parts only where the type is complete.
ProgramOverview::~ProgramOverview() = default;

// The menu item calls back into this object, so it has to outlive the window's use of the item.
void ProgramOverview::addMenuItem(MainWindow &window)
{
    QMenu *menu = window.commandMenu(QStringLiteral("&Server"));
    // Relies on Quit being the last entry: the new item and a separator go before it, giving
    // "Server Overview", separator, "Quit". In an empty menu value gives null, and both are
    // appended.
    QAction *quit = menu->actions().value(menu->actions().size() - 1);
    auto *show = new QAction(QStringLiteral("Server &Overview"), menu);
    show->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_1));
    show->setMenuRole(QAction::NoRole); // stays in the Server menu on macOS
    show->setObjectName(QStringLiteral("serverOverviewAction"));
    menu->insertAction(quit, show);
    menu->insertSeparator(quit);
    QObject::connect(show, &QAction::triggered, &window, [this] { m_parts->show(); });
}

// The delayed show is tied to the context object within Parts, so it is dropped if Parts goes
// before the event loop gets to it.
void ProgramOverview::start()
{
    m_parts->overview.start();
    // Once the loop runs, so it comes up after (over) the main window.
    if (m_parts->shared.preferences.boolValue(ServerOverview::kShowAtStartKey))
        QTimer::singleShot(0, &m_parts->context, [this] { m_parts->show(); });
}

void ProgramOverview::show() { m_parts->show(); }

// Does nothing if the window was never shown. Otherwise it only closes the window: the object
// stays, and show brings it up again.
void ProgramOverview::close()
{
    if (m_parts->window)
        m_parts->window->close();
}

void ProgramOverview::preferenceChanged(const std::string &key) { m_parts->overview.preferenceChanged(key); }

ServerOverview &ProgramOverview::overview() { return m_parts->overview; }
// Null until the first show, as are the chart and the commands below.
ServerOverviewWindow *ProgramOverview::window() { return m_parts->window.get(); }
ServerHistoryChart *ProgramOverview::chart() { return m_parts->chart; }
FleetCommands *ProgramOverview::commands() { return m_parts->commands.get(); }
TaskServers &ProgramOverview::tasks() { return m_parts->tasks; }

} // namespace vx
