// What the window does with the admin's input while exchanges are under way:
// the real program against the simulated server over loopback.
#include "RunningProgram.h"
#include "SimStateFile.h"
#include "app/window/MainTabWidget.h"
#include "app/window/MainWindow.h"
#include "servers/view/ConnectionAreaWidget.h"
#include "connection/CoDServer.h"
#include "maps/view/MapsPage.h"
#include "players/view/PlayersView.h"
#include "records/ServerIdentity.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <memory>

using namespace vx;

namespace {

constexpr const char *kPassword = "secret";

SimState stateWithPlayers()
{
    SimState state = SimState::makeDefault(kPassword);
    simApplyStateText(state, "players none\n"
                             "player 3 Ann address=192.0.2.3:28960 score=5\n"
                             "player 8 Eve address=192.0.2.8:28960 score=12\n");
    return state;
}

// Without the request spacing, so a connect is quick.
SimConfig quickSim(int mapLoadMs = 0)
{
    SimConfig config{0, {}, false, {}};
    config.mapLoadMs = mapLoadMs;
    return config;
}

struct Running : test::RunningProgram {
    explicit Running(SimConfig config, const std::function<void(test::MemoryPreferences &)> &adjust = {})
        : RunningProgram(std::move(config), stateWithPlayers(), adjust)
    {
    }
    void connect(const QString &host = QStringLiteral("127.0.0.1"))
    {
        program->connectionArea().hostField()->setText(host);
        program->connectionArea().portField()->setText(QString::number(sim.port()));
        program->connectionArea().passwordLineEdit()->setText(QString::fromLatin1(kPassword));
        QTest::mouseClick(program->connectionArea().connectButton(), Qt::LeftButton);
    }
    // Where the tab bar shows `tab`, for a real click.
    QPoint tabCentre(MainTab tab)
    {
        QTabBar *bar = window().tabs()->tabBar();
        for (int i = 0; i < bar->count(); ++i)
            if (bar->tabText(i) == QString::fromUtf8(mainTabLabel(tab)))
                return bar->tabRect(i).center();
        return {};
    }
    void clickTab(MainTab tab) { QTest::mouseClick(window().tabs()->tabBar(), Qt::LeftButton, {}, tabCentre(tab)); }
    std::size_t sent(const std::string &command)
    {
        const auto lines = sim.server().transcriptLines();
        return std::size_t(std::count(lines.begin(), lines.end(), command));
    }
};

} // namespace

class WaitingWindowTest final : public QObject {
    Q_OBJECT
private slots:
    // The Maps tab's timer used to refresh on the main thread: with the
    // server gone every refresh held the admin's clicks for its four
    // timeouts. It runs in the background now; the status line and the
    // labels say the server is silent.
    void aClickIsActedOnWhileATimersRefreshWaitsOnASilentServer()
    {
        Running r(quickSim(), [](test::MemoryPreferences &prefs) {
            prefs.setBool("autoupdateMaps", true);
            prefs.setInt("autoupdateMapsInterval", 5);
        });
        QVERIFY2(r.sim.ok(), r.sim.error().c_str());
        QVERIFY(QTest::qWaitForWindowExposed(&r.window()));
        r.connect();
        QVERIFY(r.program->server().isConnected());
        const std::size_t historyAtConnect = r.program->server().commandHistory().size();
        // The loop ends; the port stays bound and answers nothing.
        r.sim.server().stop();

        // Once the timer's refresh has sent its first query, click a tab,
        // from inside whatever loop is turning then.
        QElapsedTimer sinceClick;
        qint64 actedAfter = -1;
        QObject::connect(r.window().tabs(), &QTabWidget::currentChanged, [&] {
            if (sinceClick.isValid() && actedAfter < 0)
                actedAfter = sinceClick.elapsed();
        });
        QTimer probe;
        probe.setInterval(20);
        QObject::connect(&probe, &QTimer::timeout, [&] {
            if (sinceClick.isValid() || r.program->server().commandHistory().size() <= historyAtConnect)
                return;
            sinceClick.start();
            r.clickTab(MainTab::Console);
        });
        probe.start();
        QTRY_VERIFY_WITH_TIMEOUT(sinceClick.isValid(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(actedAfter >= 0, 15000);
        QVERIFY2(actedAfter < 200, qPrintable(QStringLiteral("the click took %1 ms").arg(actedAfter)));
        QCOMPARE(r.window().tabs()->selectedTab(), MainTab::Console);

        QTRY_VERIFY_WITH_TIMEOUT(r.window().statusLabel()->text().startsWith(QStringLiteral("Not answering since ")),
                                 10000);
        auto *maps = r.window().findChild<MapsPage *>();
        QVERIFY(maps);
        QVERIFY(!maps->currentMapField()->text().isEmpty()); // as last read
        QVERIFY(!maps->currentMapField()->toolTip().isEmpty());
    }

    // Two presses of Next Map during a load used to rotate twice: the second
    // was handed on once the first had ended.
    void twoPressesOfNextMapDuringTheLoadRotateOnce()
    {
        Running r(quickSim(1500));
        QVERIFY2(r.sim.ok(), r.sim.error().c_str());
        QVERIFY(QTest::qWaitForWindowExposed(&r.window()));
        r.connect();
        QVERIFY(r.program->server().isConnected());
        r.window().tabs()->selectTab(MainTab::Maps);
        auto *next = r.window().findChild<QPushButton *>(QStringLiteral("startNextMap"));
        QVERIFY(next);
        QTRY_VERIFY(next->isVisible());

        bool enabledDuringTheLoad = true;
        QTimer::singleShot(400, [&] {
            enabledDuringTheLoad = next->isEnabled();
            QTest::mouseClick(next, Qt::LeftButton);
        });
        QTest::mouseClick(next, Qt::LeftButton);
        QTest::qWait(500);
        QCOMPARE(r.sent("map_rotate"), std::size_t(1));
        QVERIFY(!enabledDuringTheLoad);
        QVERIFY(next->isEnabled());
    }

    // Reconnecting while another tab showed left the Players tab empty until
    // Refresh: the read after the connect was skipped and none followed.
    void thePlayersTabReadsTheListWhenShownAfterAReconnectFromAnotherTab()
    {
        Running r(quickSim());
        QVERIFY2(r.sim.ok(), r.sim.error().c_str());
        QVERIFY(QTest::qWaitForWindowExposed(&r.window()));
        QTableView *table = r.window().findChild<PlayersView *>()->tableView();
        r.connect();
        QCOMPARE(table->model()->rowCount(), 2);

        r.window().tabs()->selectTab(MainTab::Console);
        QTest::mouseClick(r.program->connectionArea().disconnectButton(), Qt::LeftButton);
        r.connect();
        QVERIFY(r.program->server().isConnected());
        QCOMPARE(r.window().tabs()->selectedTab(), MainTab::Console);
        QCOMPARE(table->model()->rowCount(), 0);

        r.clickTab(MainTab::Players);
        QTRY_COMPARE(table->model()->rowCount(), 2);
    }

    // The host field takes a name: it is looked up when Connect is pressed,
    // the connection talks to the address, and the records know the server
    // by it. A name that resolves to nothing is named in the alert.
    void aHostNameConnectsAndOneThatDoesNotResolveIsNamed()
    {
        Running r(quickSim());
        QVERIFY2(r.sim.ok(), r.sim.error().c_str());
        QVERIFY(QTest::qWaitForWindowExposed(&r.window()));
        r.connect(QStringLiteral("localhost"));
        QVERIFY(r.program->server().isConnected());
        QCOMPARE(r.program->server().host(), std::string("localhost"));
        QCOMPARE(r.program->server().address(), std::string("127.0.0.1"));
        const std::string port = std::to_string(r.sim.port());
        QCOMPARE(serverIdentity(r.program->server().host() + ":" + port), "127.0.0.1:" + port);
        QVERIFY(r.alerts.shown.empty());

        QTest::mouseClick(r.program->connectionArea().disconnectButton(), Qt::LeftButton);
        const std::size_t sent = r.sim.server().transcriptLines().size();
        r.connect(QStringLiteral("no-such-host.invalid"));
        QVERIFY(!r.program->server().isConnected());
        QCOMPARE(r.sim.server().transcriptLines().size(), sent);
        QCOMPARE(r.alerts.titles(), std::vector<std::string>{"Command Send Error"});
        QVERIFY2(r.alerts.shown[0].text.starts_with("The host name \"no-such-host.invalid\" could not be resolved ("),
                 r.alerts.shown[0].text.c_str());
    }
};

QTEST_MAIN(WaitingWindowTest)
#include "WaitingWindowTest.moc"
