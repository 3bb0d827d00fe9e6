// The Run Command sheet against two simulated servers, one of them slow: its
// rows fill as each server answers, not once all have.
#include "overview/fleet/view/FleetCommands.h"
#include "overview/fleet/view/FleetRunSheet.h"

#include "../maps/MapsFakes.h"
#include "../players/QtTestEnvironment.h"
#include "SimThread.h"
#include "fakes/FakeAlerts.h"
#include "fakes/FakeDialogs.h"
#include "fakes/ManualScheduler.h"
#include "fakes/MemoryPreferences.h"
#include "fakes/TempPaths.h"
#include "platform/FileWriter.h"
#include "rotations/CoDMapRotation.h"
#include "transport/ServerQueues.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace vx::test {
namespace {

constexpr const char *kPassword = "simsecret";

class FleetSheetTest : public ::testing::Test {
protected:
    // Servers are labelled by their place, so the first call gives "S0" and the second "S1", the
    // labels the tests pass to the commands. The delay holds back that server's answers, in
    // milliseconds.
    void startServer(int delayMs)
    {
        SimConfig config;
        config.faults.delayMs = delayMs;
        sims.push_back(std::make_unique<SimThread>(config, SimState::makeDefault(kPassword)));
        ASSERT_TRUE(sims.back()->ok());
        const std::string label = "S" + std::to_string(sims.size() - 1);
        saved[label] = {"127.0.0.1", std::to_string(sims.back()->port()), kPassword};
    }
    QString cell(int row, int column) const { return commands.openSheet()->table()->item(row, column)->text(); }

    std::vector<std::unique_ptr<SimThread>> sims;
    SavedServerList saved;
    ManualScheduler scheduler;
    ServerQueues queues;
    // No records are kept here: the fourth part, where records would go, is null, and the clock is
    // empty.
    FleetParts parts{scheduler, queues.exchange(), nullptr, nullptr, "ann", {}};
    TempDir dir;
    AtomicFileWriter writer;
    MemoryPreferences preferences;
    FakeAlerts alerts;
    FakeDialogs dialogs;
    CoDMapRotation rotations{dir.path() / "rotations", writer, preferences, alerts, dialogs};
    FakeMapNames names;
    QWidget window;
    // The saved list is fetched through the callback, so servers started after the fixture was
    // built are found. Declared last, the commands are destroyed first, while the window,
    // rotations and parts they were given still exist.
    FleetCommands commands{&window, parts, [this] { return saved; }, rotations, names};
};

TEST_F(FleetSheetTest, RunCommandRowsFillAsTheServersAnswer)
{
    startServer(0);
    // The 1.5 seconds open the gap the test needs: row 0 can be seen as done while row 1 is still
    // waiting.
    startServer(1500);
    commands.runCommand({"S0", "S1"});
    FleetRunSheet *sheet = commands.openSheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->windowTitle(), QStringLiteral("Run Command"));
    EXPECT_EQ(cell(0, FleetRunSheet::ServerColumn), QStringLiteral("S0"));

    // Nothing typed: refused in the sheet, nothing sent.
    QTest::mouseClick(sheet->startButton(), Qt::LeftButton);
    EXPECT_EQ(sheet->findChild<QLabel *>(QStringLiteral("fleetRefusal"))->text(),
              QStringLiteral("Type the command to run."));
    // No run object exists until a start has passed the refusal check.
    EXPECT_FALSE(commands.lastRun());

    sheet->findChild<QLineEdit *>(QStringLiteral("fleetCommand"))->setText(QStringLiteral("status"));
    QTest::mouseClick(sheet->startButton(), Qt::LeftButton);
    ASSERT_TRUE(commands.lastRun());
    auto *close = sheet->findChild<QPushButton *>(QStringLiteral("fleetClose"));
    // The sheet can't be closed by its button until the last row has ended; one finished server
    // isn't enough, as the check after the first row shows.
    EXPECT_FALSE(close->isEnabled());

    // Settling turns the main loop, which the replies need to reach the table; a plain wait would
    // never see the row change.
    ASSERT_TRUE(scheduler.settle([&] { return cell(0, FleetRunSheet::StateColumn) == QStringLiteral("Done"); }));
    EXPECT_TRUE(cell(0, FleetRunSheet::ReplyColumn).contains(QStringLiteral("map: mp_")));
    EXPECT_NE(cell(1, FleetRunSheet::StateColumn), QStringLiteral("Done")) << "the slow one is still out";
    EXPECT_FALSE(close->isEnabled());

    ASSERT_TRUE(scheduler.settle([&] { return cell(1, FleetRunSheet::StateColumn) == QStringLiteral("Done"); }));
    EXPECT_TRUE(cell(1, FleetRunSheet::ReplyColumn).contains(QStringLiteral("map: mp_")));
    EXPECT_TRUE(close->isEnabled());
}

// A sheet opens with its field ready for typing, not the table of servers.
TEST_F(FleetSheetTest, TheSheetOpensWithItsFieldFocused)
{
    startServer(0);
    // Each row pairs the member function that opens a sheet with the object name of the field that
    // must hold the focus.
    const struct {
        void (FleetCommands::*open)(const std::vector<std::string> &);
        const char *field;
    } sheets[] = {{&FleetCommands::sendMessage, "fleetMessage"},
                  {&FleetCommands::runCommand, "fleetCommand"},
                  {&FleetCommands::loadConfig, "fleetConfigFile"}};
    for (const auto &each : sheets) {
        (commands.*each.open)({"S0"});
        FleetRunSheet *sheet = commands.openSheet();
        ASSERT_TRUE(sheet);
        // The sheet is asked for its own focus widget, which Qt keeps even when the window isn't
        // the active one, so the check doesn't depend on the desktop.
        EXPECT_EQ(sheet->focusWidget(), sheet->findChild<QLineEdit *>(QString::fromLatin1(each.field))) << each.field;
        // Closed before the next round, so that two sheets are never open together.
        sheet->close();
    }
}

} // namespace
} // namespace vx::test
