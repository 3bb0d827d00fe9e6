// The Players tab in the real window, connected to the simulated server.
#include "app/window/ConsoleProgram.h"
#include "app/window/MainTabWidget.h"
#include "app/window/MainWindow.h"

#include "SimStateFile.h"
#include "SimThread.h"
#include "fakes/FakeAlerts.h"
#include "fakes/ManualScheduler.h"
#include "fakes/MemoryPreferences.h"
#include "fakes/TempPaths.h"
#include "players/view/PlayersView.h"
#include "servers/view/ConnectionAreaWidget.h"
#include "QtTestEnvironment.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>


namespace vx {
namespace {

using namespace std::chrono_literals;
using Strings = std::vector<std::string>;

constexpr const char *kPassword = "simsecret";

TEST(PlayersWindow, ConnectShowsThePlayersAndKickRemovesThem)
{
    SimState state = SimState::makeDefault(kPassword);
    ASSERT_EQ(simApplyStateText(state, "players none\n"
                                       "player 3 Ann address=192.0.2.3:28960 score=5\n"
                                       "player 7 \"Cleo the Third\" address=198.51.100.7:40000 score=40\n"
                                       "player 8 Eve address=192.0.2.8:28960 score=12\n"),
              "");
    SimThread sim(SimConfig{}, std::move(state));
    ASSERT_TRUE(sim.ok()) << sim.error();

    test::FakeAlerts alerts;
    test::ManualScheduler scheduler;
    test::MemoryPreferences prefs;
    test::TempPaths paths;
    ConsoleProgram::registerPreferenceDefaults(prefs);
    ConsoleProgram program(alerts, scheduler, prefs, paths);
    MainWindow &window = program.window();
    window.show();

    auto *page = window.findChild<PlayersView *>();
    ASSERT_NE(page, nullptr);
    QTableView *table = page->tableView();

    program.connectionArea().hostField()->setText(QStringLiteral("127.0.0.1"));
    program.connectionArea().portField()->setText(QString::number(sim.port()));
    program.connectionArea().passwordLineEdit()->setText(QString::fromLatin1(kPassword));
    QTest::mouseClick(program.connectionArea().connectButton(), Qt::LeftButton);
    ASSERT_TRUE(alerts.shown.empty()) << alerts.shown.front().text;

    // Connecting shows the Players tab and fills it.
    EXPECT_EQ(window.tabs()->selectedTab(), MainTab::Players);
    ASSERT_EQ(table->model()->rowCount(), 3);
    EXPECT_EQ(table->model()->index(1, 1).data().toString(), QStringLiteral("Cleo the Third"));

    // Kick the two highest scores, sorted on screen: Cleo, then Eve.
    table->sortByColumn(5, Qt::DescendingOrder);
    table->selectionModel()->select(table->model()->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    table->selectionModel()->select(table->model()->index(1, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("kickPlayer")), Qt::LeftButton);
    // The window asks for a reason first; none is given.
    auto *sheet = window.findChild<QDialog *>(QStringLiteral("playerActionSheet"));
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(sheet->isVisible());
    sheet->accept();
    scheduler.advance(5s);
    // That read runs in the background and comes back through the scheduler.
    EXPECT_TRUE(scheduler.settle([&] { return table->model()->rowCount() == 1; }));

    // The Maps tab's own reads after connecting are not the Players tab's.
    Strings transcript = sim.server().transcriptLines();
    std::erase_if(transcript, [](const std::string &line) {
        return line == "g_gametype" || line == "mapname" || line == "sv_mapRotation" || line == "sv_mapRotationCurrent";
    });
    ASSERT_GE(transcript.size(), 3u);
    const Strings tail(transcript.end() - 3, transcript.end());
    EXPECT_EQ(tail, (Strings{"teamstatus", "clientkick 7;clientkick 8", "teamstatus"})); // both kicks in one request
    ASSERT_EQ(table->model()->rowCount(), 1);
    EXPECT_EQ(table->model()->index(0, 1).data().toString(), QStringLiteral("Ann"));
    EXPECT_TRUE(alerts.shown.empty());
}

} // namespace
} // namespace vx
