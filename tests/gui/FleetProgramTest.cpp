// The fleet features of the whole program against simulated servers over
// loopback: a server that stops answering turns red, is told on the desktop
// and leaves a gap in its chart, then is told back; a ban for every server
// is kept by the overview on a server no window is connected to, and left
// to the window's own keeper where one is.
#include "SimThread.h"
#include "app/qt/ModalState.h"
#include "app/qt/QtBlockingWait.h"
#include "app/qt/QtScheduler.h"
#include "app/window/ConsoleProgram.h"
#include "app/window/MainWindow.h"
#include "app/window/ProgramOverview.h"
#include "connection/CoDServer.h"
#include "fakes/FakeAlerts.h"
#include "fakes/MemoryPreferences.h"
#include "fakes/TempPaths.h"
#include "overview/ServerOverview.h"
#include "overview/view/OverviewTableModel.h"
#include "overview/view/ServerOverviewWindow.h"
#include "platform/DesktopNotifier.h"
#include "records/AsyncRecords.h"
#include "records/ConsoleBanKeeper.h"
#include "records/RecordsStore.h"
#include "records/RecordsWrite.h"
#include "records/view/ServerHistoryChart.h"
#include "servers/ConnectionController.h"
#include "servers/SavedServerStore.h"
#include "triggers/TaskServers.h"
#include "widgets/KeyHandlingTableView.h"

#include <QApplication>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

using namespace vx;

namespace {

constexpr const char *kPassword = "pw";
// Wolf, in every simulator's default state.
constexpr const char *kWolfGuid = "123456789";
// A read of a server that does not answer waits out the transport's resends.
constexpr int kReadTimeoutMs = 60000;

class RecordingNotifier final : public DesktopNotifier {
public:
    bool notify(const std::string &title, const std::string &text) override
    {
        shown.push_back(title + ": " + text);
        return true;
    }
    std::vector<std::string> shown;
};

// The whole program over fake alerts, memory preferences and a temporary
// data folder, with the recording notifier; the overview reads only when
// the test says so (its interval is the longest there is).
struct FleetProgram {
    FleetProgram() : scheduler(modal), wait(modal)
    {
        ConsoleProgram::registerPreferenceDefaults(prefs);
        prefs.setInt(ServerOverview::kReadSecondsKey, ServerOverview::kMaximumReadSeconds);
        // The window's ban keeper acts on the player list's refreshes only.
        prefs.setInt(ConsoleBanKeeper::kWatchSecondsKey, 3600);
        program = std::make_unique<ConsoleProgram>(alerts, scheduler, prefs, paths, &wait, nullptr, nullptr,
                                                   &notifier);
        program->window().show();
    }
    ~FleetProgram()
    {
        scheduler.shutDown();
        program.reset();
    }

    ServerOverview &overview() { return program->overview().overview(); }

    void save(const SavedServerList &servers) { QVERIFY(program->savedServers().save(servers).ok); }

    // Reads every server once more and waits for every answer or silence.
    bool readAll()
    {
        if (!QTest::qWaitFor([this] { return overview().readsInFlight() == 0; }, kReadTimeoutMs))
            return false;
        overview().readAll();
        return QTest::qWaitFor([this] { return overview().readsInFlight() == 0; }, kReadTimeoutMs);
    }

    std::vector<ActionRecord> actions()
    {
        std::vector<ActionRecord> found;
        bool done = false;
        program->records().read<std::vector<ActionRecord>>(
            [](RecordsStore &store) { return store.actions({}); },
            [&](std::vector<ActionRecord> actions, RecordsResult) {
                found = std::move(actions);
                done = true;
            });
        return QTest::qWaitFor([&] { return done; }, 10000) ? found : std::vector<ActionRecord>{};
    }

    ModalState modal;
    QtScheduler scheduler;
    QtBlockingWait wait;
    test::FakeAlerts alerts;
    test::MemoryPreferences prefs;
    test::TempPaths paths;
    RecordingNotifier notifier;
    std::unique_ptr<ConsoleProgram> program;
};

SavedServer savedAt(std::uint16_t port) { return {"127.0.0.1", std::to_string(port), std::string(kPassword)}; }

std::string addressOf(std::uint16_t port) { return "127.0.0.1:" + std::to_string(port); }

int rowOf(const QAbstractItemModel &rows, const QString &label)
{
    for (int r = 0; r < rows.rowCount(); ++r)
        if (rows.index(r, OverviewTableModel::Label).data().toString() == label)
            return r;
    return -1;
}

bool isRed(const QAbstractItemModel &rows, const QString &label)
{
    return rows.index(rowOf(rows, label), OverviewTableModel::Label).data(Qt::BackgroundRole).isValid();
}

bool wolfIsOn(SimThread &sim)
{
    bool on = false;
    sim.server().inspect([&on](const SimState &state) {
        for (const auto &[slot, player] : state.players())
            on = on || std::to_string(player.guid) == kWolfGuid;
    });
    return on;
}

std::vector<ActionRecord> enforcementsOn(const std::vector<ActionRecord> &actions, const std::string &server)
{
    std::vector<ActionRecord> found;
    for (const ActionRecord &action : actions)
        if (action.what == "enforce" && action.server == server)
            found.push_back(action);
    return found;
}

void banWolfEverywhere(FleetProgram &p)
{
    ConsoleBan ban{0, "192.0.2.1:28960", kWolfGuid, "Wolf", "wallhack", "ann", 100, {}, {}, {}, BanScope::EveryServer};
    bool written = false;
    p.program->records().write(BanWrite{ban}, [&written](RecordsResult result) { written = result.ok; });
    QTRY_VERIFY_WITH_TIMEOUT(written, 10000);
}

} // namespace

class FleetProgramTest final : public QObject {
    Q_OBJECT
private slots:
    void aServerThatStopsAnsweringIsToldRedChartedAndToldBack()
    {
        std::vector<std::unique_ptr<SimThread>> sims;
        for (int k = 0; k < 3; ++k)
            sims.push_back(std::make_unique<SimThread>(SimConfig{}, SimState::makeDefault(kPassword)));
        const std::uint16_t lostPort = sims[1]->port();

        FleetProgram p;
        p.save({{"Sim A", savedAt(sims[0]->port())}, {"Sim B", savedAt(lostPort)}, {"Sim C", savedAt(sims[2]->port())}});
        p.program->overview().show();
        ServerOverviewWindow *window = p.program->overview().window();
        QVERIFY(window);
        const QAbstractItemModel &rows = *window->table()->model();
        QCOMPARE(rows.rowCount(), 3);
        // Saving reads them at once.
        QTRY_VERIFY_WITH_TIMEOUT(std::all_of(p.overview().rows().begin(), p.overview().rows().end(),
                                             [](const OverviewRow &row) { return row.state == OverviewState::Answering; }),
                                 kReadTimeoutMs);

        window->table()->selectRow(rowOf(rows, QStringLiteral("Sim B")));
        QCOMPARE(window->currentLabel(), std::string("Sim B"));

        sims[1].reset();
        // One silent read is not yet a lost server.
        QVERIFY(p.readAll());
        QCOMPARE(p.overview().row("Sim B")->state, OverviewState::NotAnswering);
        QVERIFY(!isRed(rows, QStringLiteral("Sim B")));
        QVERIFY(p.notifier.shown.empty());

        QVERIFY(p.readAll());
        QVERIFY(isRed(rows, QStringLiteral("Sim B")));
        QVERIFY(!isRed(rows, QStringLiteral("Sim A")) && !isRed(rows, QStringLiteral("Sim C")));
        QCOMPARE(p.notifier.shown.size(), std::size_t(1));
        QVERIFY2(QRegularExpression(QStringLiteral("^Server Overview: Sim B is not answering since \\d\\d:\\d\\d$"))
                     .match(QString::fromStdString(p.notifier.shown[0]))
                     .hasMatch(),
                 p.notifier.shown[0].c_str());
        QVERIFY(rows.index(rowOf(rows, QStringLiteral("Sim B")), OverviewTableModel::State)
                    .data()
                    .toString()
                    .startsWith(QStringLiteral("Not answering since ")));
        // The chart reads the selected server's day again after a round.
        ServerHistoryChart *chart = p.program->overview().chart();
        QVERIFY(chart);
        QTRY_VERIFY_WITH_TIMEOUT(!chart->history().away.empty(), 20000);

        SimConfig samePort;
        samePort.port = lostPort;
        sims[1] = std::make_unique<SimThread>(samePort, SimState::makeDefault(kPassword));
        QVERIFY2(sims[1]->ok(), sims[1]->error().c_str());
        QVERIFY(p.readAll());
        QCOMPARE(p.overview().row("Sim B")->state, OverviewState::Answering);
        QVERIFY(!isRed(rows, QStringLiteral("Sim B")));
        QCOMPARE(p.notifier.shown.size(), std::size_t(2));
        QVERIFY2(p.notifier.shown[1].rfind("Server Overview: Sim B is back after ", 0) == 0, p.notifier.shown[1].c_str());
        // Once each: another round tells nothing more.
        QVERIFY(p.readAll());
        QCOMPARE(p.notifier.shown.size(), std::size_t(2));
    }

    void aBanForEveryServerIsKeptOnAServerNoWindowIsConnectedTo()
    {
        SimThread sim(SimConfig{}, SimState::makeDefault(kPassword));
        FleetProgram p;
        banWolfEverywhere(p);
        QVERIFY(wolfIsOn(sim));

        // Saving reads it at once, and Wolf is seen there.
        p.save({{"Sim", savedAt(sim.port())}});
        QTRY_VERIFY_WITH_TIMEOUT(!wolfIsOn(sim), kReadTimeoutMs);
        std::vector<ActionRecord> enforced;
        QTRY_VERIFY_WITH_TIMEOUT(!(enforced = enforcementsOn(p.actions(), addressOf(sim.port()))).empty(), 10000);
        QCOMPARE(enforced.size(), std::size_t(1));
        QCOMPARE(enforced[0].guid, std::string(kWolfGuid));
        QCOMPARE(enforced[0].reason, std::string("wallhack"));
    }

    // The map a read finds changes: the task that runs at each map change
    // runs, through a connection of the program's own, and is recorded.
    void aTaskOnASavedServerRunsWithNoWindowOnIt()
    {
        auto sim = std::make_unique<SimThread>(SimConfig{}, SimState::makeDefault(kPassword));
        const std::uint16_t port = sim->port();
        FleetProgram p;
        p.save({{"Sim", savedAt(port)}});
        QVERIFY(p.readAll());
        TaskServers &tasks = p.program->overview().tasks();
        QVERIFY(tasks.store(addressOf(port)));
        Task greet;
        greet.name = "Greet";
        greet.when = TaskWhen::MapChange;
        greet.action = TaskAction::Message;
        greet.argument = "Welcome";
        QVERIFY(tasks.save(addressOf(port), {greet}));

        // The same server again, on another map.
        SimConfig samePort;
        samePort.port = port;
        SimState moved = SimState::makeDefault(kPassword);
        moved.setValue("mapname", "mp_array");
        sim.reset();
        sim = std::make_unique<SimThread>(samePort, std::move(moved));
        QVERIFY2(sim->ok(), sim->error().c_str());
        QVERIFY(p.readAll());

        QTRY_VERIFY_WITH_TIMEOUT(!tasks.runner(addressOf(port))->states().at(0).lastResult.empty(), 20000);
        QVERIFY2(tasks.runner(addressOf(port))->states()[0].lastOk,
                 tasks.runner(addressOf(port))->states()[0].lastResult.c_str());
        std::vector<ActionRecord> recorded;
        QTRY_VERIFY_WITH_TIMEOUT(!(recorded = p.actions()).empty(), 10000);
        QCOMPARE(recorded.back().server, addressOf(port));
        QCOMPARE(recorded.back().reason, std::string("task: Greet"));
        QVERIFY(!p.program->server().isConnected());
    }

    void aServerAWindowIsConnectedToIsLeftToItsBanKeeper()
    {
        SimThread sim(SimConfig{}, SimState::makeDefault(kPassword));
        FleetProgram p;
        p.save({{"Sim", savedAt(sim.port())}});
        QVERIFY(p.program->connection().connectToSavedServer("Sim"));
        QTRY_VERIFY_WITH_TIMEOUT(p.program->server().isConnected(), kReadTimeoutMs);
        banWolfEverywhere(p);

        QVERIFY(p.readAll());
        QCOMPARE(p.overview().row("Sim")->state, OverviewState::Answering);
        // What the overview would start runs through the records and a
        // connection of its own: give it time to show itself.
        QTest::qWait(3000);
        QVERIFY(wolfIsOn(sim));
        QVERIFY(enforcementsOn(p.actions(), addressOf(sim.port())).empty());

        // The window's refresh of the player list is what keeps the ban there.
        auto *refresh = p.program->window().findChild<QPushButton *>(QStringLiteral("refreshPlayers"));
        QVERIFY(refresh);
        refresh->click();
        QTRY_VERIFY_WITH_TIMEOUT(!wolfIsOn(sim), kReadTimeoutMs);
        std::vector<ActionRecord> enforced;
        QTRY_VERIFY_WITH_TIMEOUT(!(enforced = enforcementsOn(p.actions(), addressOf(sim.port()))).empty(), 10000);
        QCOMPARE(enforced.size(), std::size_t(1));
    }
};

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    FleetProgramTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "FleetProgramTest.moc"
