// The Server Overview in the whole program: a server saved in the connection
// area is read at once, and Server > Server Overview (Ctrl+1) shows its row.
#include "RunningProgram.h"
#include "app/window/MainWindow.h"
#include "overview/view/ServerOverviewWindow.h"
#include "servers/view/ConnectionAreaWidget.h"
#include "widgets/KeyHandlingTableView.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>

using namespace vx;

namespace {

// Runs the program against a simulated server and checks the overview window from the menu action
// to the row it shows. Each test builds its own running program, triggers the action found by
// object name, and then looks for the window among the application's top-level widgets. Settings
// are handed over through the in-memory preferences, which is how one test carries a window
// position from one run to the next.
QAction *overviewAction(MainWindow &window)
{
    return window.findChild<QAction *>(QStringLiteral("serverOverviewAction"));
}

// Finds a hidden window as well as a shown one, and returns null only if none exists. Tests that
// care about visibility have to ask for it separately.
ServerOverviewWindow *overviewWindow()
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *overview = qobject_cast<ServerOverviewWindow *>(widget))
            return overview;
    return nullptr;
}

} // namespace

class OverviewProgramTest final : public QObject {
    Q_OBJECT
private slots:
    void aSavedServerIsReadAndShownFromTheServerMenu()
    {
        test::RunningProgram r(SimConfig{}, SimState::makeDefault("pw"));
        QAction *open = overviewAction(r.window());
        QVERIFY(open);
        QCOMPARE(open->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_1));
        QVERIFY(!overviewWindow()); // not shown at start by default

        ConnectionAreaWidget &area = r.program->connectionArea();
        area.labelField()->setText(QStringLiteral("Sim"));
        area.hostField()->setText(QStringLiteral("127.0.0.1"));
        // The simulator is asked for its port, as the number is not fixed in the test.
        area.portField()->setText(QString::number(r.sim.port()));
        area.passwordLineEdit()->setText(QStringLiteral("pw"));
        area.saveButton()->click();

        open->trigger();
        ServerOverviewWindow *shown = overviewWindow();
        QVERIFY(shown && shown->isVisible());
        QCOMPARE(shown->windowTitle(), QStringLiteral("Server Overview"));
        const QAbstractItemModel *rows = shown->table()->model();
        QCOMPARE(rows->rowCount(), 1);
        const QModelIndex state = rows->index(0, OverviewTableModel::State);
        // The answer arrives through the event loop, so the cell is read again on each poll, for
        // up to 10 seconds.
        QTRY_COMPARE_WITH_TIMEOUT(state.data().toString(), QStringLiteral("Answering"), 10000);
        QCOMPARE(rows->index(0, OverviewTableModel::Label).data().toString(), QStringLiteral("Sim"));
    }

    // Quit, or closing the last console window, ends the program: the
    // overview does not stay behind on its own.
    void quitClosesTheOverviewToo()
    {
        test::RunningProgram r(SimConfig{}, SimState::makeDefault("pw"));
        overviewAction(r.window())->trigger();
        QVERIFY(overviewWindow() && overviewWindow()->isVisible());
        auto *quit = r.window().findChild<QAction *>(QStringLiteral("quitAction"));
        QVERIFY(quit);
        quit->trigger();
        QVERIFY(!r.window().isVisible());
        // Quitting has to hide the window without destroying it, since the lookup is used here
        // without a null check.
        QVERIFY(!overviewWindow()->isVisible());
    }

    // It opens no wider than the screen, and keeps its size and place at
    // close for the next start.
    void keepsItsSizeAndPlaceWithinTheScreen()
    {
        const int available = QGuiApplication::primaryScreen()->availableGeometry().width();
        // Both values are declared outside the block because they must outlive the first program.
        // It is gone before the second starts, so the lookup cannot find the old window.
        std::string kept;
        QRect placed;
        {
            test::RunningProgram r(SimConfig{}, SimState::makeDefault("pw"));
            overviewAction(r.window())->trigger();
            ServerOverviewWindow *shown = overviewWindow();
            QVERIFY(shown && QTest::qWaitForWindowExposed(shown));
            // The frame geometry includes the window's borders, which also have to fit on the
            // screen.
            QVERIFY2(shown->frameGeometry().width() <= available, qPrintable(QString::number(shown->width())));
            shown->setGeometry(40, 50, 520, 300);
            // Read back and not assumed to be 40, 50, 520, 300, because the window system may
            // adjust what was asked for.
            placed = shown->geometry();
            shown->close();
            // Read straight after close(), so the geometry must be stored during the close and not
            // at program exit.
            kept = r.prefs.stringValue(ServerOverviewWindow::kGeometryKey);
            QVERIFY(!kept.empty());
        }
        test::RunningProgram again(SimConfig{}, SimState::makeDefault("pw"),
                                   [&kept](test::MemoryPreferences &prefs) {
                                       prefs.setString(ServerOverviewWindow::kGeometryKey, kept);
                                   });
        overviewAction(again.window())->trigger();
        QVERIFY(overviewWindow() && QTest::qWaitForWindowExposed(overviewWindow()));
        QCOMPARE(overviewWindow()->geometry(), placed);
    }

    void shownAtStartWhenThePreferenceSaysSo()
    {
        // The preference is set through the callback because it has to be in place before the
        // program decides what to show at start.
        test::RunningProgram r(SimConfig{}, SimState::makeDefault("pw"),
                               [](test::MemoryPreferences &prefs) { prefs.setBool("showOverviewAtStart", true); });
        QTRY_VERIFY(overviewWindow() && overviewWindow()->isVisible());
    }
};

int main(int argc, char **argv)
{
    // Qt widgets need the application object first, and being declared before the test it also
    // outlives it. The value returned by qExec() is 0 only when no test failed.
    QApplication app(argc, argv);
    OverviewProgramTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "OverviewProgramTest.moc"
