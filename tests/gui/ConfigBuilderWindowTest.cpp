// The Config Builder tab in the real window against the simulated server:
// the tab's selection rule, Save and Load through their dialogs, and the
// progress window with its Cancel button.
#include "SimThread.h"
#include "app/qt/ModalState.h"
#include "app/qt/QtScheduler.h"
#include "app/window/ConsoleProgram.h"
#include "app/window/MainTabWidget.h"
#include "app/window/MainWindow.h"
#include "servers/view/ConnectionAreaWidget.h"
#include "config/view/ConfigBuilderView.h"
#include "config/view/ConfigProgressWindow.h"
#include "connection/CoDServer.h"
#include "fakes/FakeAlerts.h"
#include "fakes/FileText.h"
#include "fakes/MemoryPreferences.h"
#include "fakes/TempPaths.h"
#include "widgets/KeyHandlingTableView.h"

#include <QFileDialog>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <cstdlib>
#include <memory>

using namespace vx;

namespace {

constexpr const char *kPassword = "secret";

// A window grab, for a look at the tab, when VANTORELIX_GRAB_DIR names a folder.
void grab(QWidget *widget, const char *name)
{
    // Without the variable nothing is grabbed, and a picture that can't be saved fails no test.
    if (const char *folder = std::getenv("VANTORELIX_GRAB_DIR"))
        widget->grab().save(QString::fromLocal8Bit(folder) + QLatin1Char('/') + QLatin1String(name));
}

// The whole program around one simulated server, rebuilt for each test. The order of the members
// matters: the console program comes last and so is destroyed first, while the scheduler, alerts,
// preferences and paths it was given are still alive.
struct Program {
    Program() : sim(SimConfig{0, {}, false, {}}, SimState::makeDefault(kPassword)), scheduler(modal)
    {
        // The defaults have to be registered before the program is built, since its constructor is
        // already given these preferences.
        ConsoleProgram::registerPreferenceDefaults(prefs);
        program = std::make_unique<ConsoleProgram>(alerts, scheduler, prefs, paths);
        window().resize(1000, 700);
        window().show();
    }
    MainWindow &window() { return program->window(); }
    ConfigBuilderView &page() { return *window().findChild<ConfigBuilderView *>(); }
    // Connects as a user would, by filling the three fields and clicking. The port is asked from
    // the simulator, as it isn't fixed here. init() checks the connection straight after this
    // returns.
    void connectToSim()
    {
        program->connectionArea().hostField()->setText(QStringLiteral("127.0.0.1"));
        program->connectionArea().portField()->setText(QString::number(sim.port()));
        program->connectionArea().passwordLineEdit()->setText(QString::fromUtf8(kPassword));
        program->connectionArea().connectButton()->click();
    }
    void showTab(MainTab tab)
    {
        window().tabs()->selectTab(tab);
        QCoreApplication::processEvents(); // where the tabs settle
    }
    // The dialog a button opened, answered with `path`.
    static void answerFileDialog(QWidget *owner, const char *objectName, const std::filesystem::path &path)
    {
        // The dialog must already exist as a child of the owner when the button's click returns,
        // so the button may not block in a modal loop of its own. A failed check leaves only this
        // helper, not the test that called it.
        auto *dialog = owner->findChild<QFileDialog *>(QString::fromLatin1(objectName));
        QVERIFY(dialog);
        QCOMPARE(dialog->windowModality(), Qt::WindowModal);
        QVERIFY(dialog->nameFilters().join(QString()).contains(QStringLiteral("*.cfg")));
        dialog->selectFile(QString::fromStdString(path.string()));
        // QFileDialog makes accept() protected, but the call is virtual, so through the base class
        // the file dialog's own version still runs.
        static_cast<QDialog *>(dialog)->accept(); // public there
    }
    // Loads the file through the tab's Load button and waits for the load's end.
    void loadConfig(const std::filesystem::path &path)
    {
        ConfigBuilderView &view = page();
        showTab(MainTab::ConfigBuilder);
        view.loadButton()->click();
        answerFileDialog(&view, "loadConfigDialog", path);
        // Waiting for the window to appear comes first: before that the dialog is null as well,
        // and the wait for its end would succeed at once with the load barely begun.
        QTRY_VERIFY_WITH_TIMEOUT(view.progressDialog().dialog() != nullptr, 3000);
        QTRY_VERIFY_WITH_TIMEOUT(view.progressDialog().dialog() == nullptr, 10000);
    }
    // Reads the value from the simulator's state and not from the window, so a test sees what
    // really reached the server.
    std::string simValue(const std::string &name)
    {
        std::string value;
        sim.server().inspect([&](const SimState &state) { value = state.value(name); });
        return value;
    }

    SimThread sim;
    ModalState modal;
    QtScheduler scheduler;
    test::FakeAlerts alerts;
    test::MemoryPreferences prefs;
    test::TempPaths paths;
    std::unique_ptr<ConsoleProgram> program;
};

// Cast to int because QCOMPARE wants both sides of one type, and a model's rowCount() is an int.
int selectedRowCount(QTableView *table) { return int(table->selectionModel()->selectedRows().size()); }

} // namespace

class ConfigBuilderWindowTest final : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<Program> p;

private slots:
    // Qt Test runs this before each test function and each data row, and cleanup() after it, so no
    // selection, alert or setting carries over from one to the next.
    void init()
    {
        p = std::make_unique<Program>();
        QVERIFY2(p->sim.ok(), p->sim.error().c_str());
        QVERIFY(QTest::qWaitForWindowExposed(&p->window()));
        p->connectToSim();
        QVERIFY(p->program->server().isConnected());
    }
    void cleanup() { p.reset(); }

    // The rule, step by step: the first showing selects nothing, the second selects every row, and
    // later ones leave the selection as the user left it.
    void theSecondShowingSelectsEveryRowOnce()
    {
        ConfigBuilderView &page = p->page();
        // With a single row, selecting one row and selecting all would look the same.
        QVERIFY(page.groupTable()->model()->rowCount() > 1);
        QVERIFY(page.gametypeTable()->model()->rowCount() > 1);

        p->showTab(MainTab::ConfigBuilder);
        QCOMPARE(selectedRowCount(page.groupTable()), 0);
        p->showTab(MainTab::Console);
        p->showTab(MainTab::ConfigBuilder);
        QCOMPARE(selectedRowCount(page.groupTable()), page.groupTable()->model()->rowCount());
        QCOMPARE(selectedRowCount(page.gametypeTable()), page.gametypeTable()->model()->rowCount());
        grab(&p->window(), "config-builder-tab.png");

        // An emptied selection is a choice too: the third showing must not fill it again.
        page.groupTable()->clearSelection();
        p->showTab(MainTab::Console);
        p->showTab(MainTab::ConfigBuilder);
        QCOMPARE(selectedRowCount(page.groupTable()), 0);
    }

    void saveWritesTheChosenRowsInTableOrder()
    {
        ConfigBuilderView &page = p->page();
        p->showTab(MainTab::ConfigBuilder);
        auto *groups = page.groupTable();
        const QString second = groups->model()->index(1, 0).data().toString();
        const QString first = groups->model()->index(0, 0).data().toString();
        // Chosen last row first: the file still follows the table.
        groups->selectionModel()->select(groups->model()->index(1, 0),
                                         QItemSelectionModel::Select | QItemSelectionModel::Rows);
        groups->selectionModel()->select(groups->model()->index(0, 0),
                                         QItemSelectionModel::Select | QItemSelectionModel::Rows);

        page.saveButton()->click();
        const auto path = p->paths.root() / "server"; // the dialog adds ".cfg"
        Program::answerFileDialog(&page, "saveConfigDialog", path);
        const std::string text = test::readFileText(p->paths.root() / "server.cfg");
        // rfind with position 0 asks whether the text begins with this header. The comparison
        // stops at the bracket, so what follows it may vary.
        QVERIFY(text.rfind("// Call of Duty - Black Ops\n// Configuration file\n// Generated by Vantorelix (", 0) == 0);
        const auto firstAt = text.find("// '" + first.toStdString() + "' Settings");
        const auto secondAt = text.find("// '" + second.toStdString() + "' Settings");
        // Both finds are checked against npos, which is the largest value: a missing second group
        // would otherwise pass as coming after the first.
        QVERIFY(firstAt != std::string::npos && secondAt != std::string::npos && firstAt < secondAt);
        QVERIFY(text.find("sv_hostname") == std::string::npos);
        QVERIFY(text.find("rcon_password") == std::string::npos);
        // The playlist part is written although only two groups were chosen.
        QVERIFY(text.find("// Playlist dvars\n//\n") != std::string::npos);
        QVERIFY(p->alerts.shown.empty());
    }

    void loadSendsEverySettingBehindTheProgressWindow()
    {
        const auto path = p->paths.root() / "load.cfg";
        test::writeFileText(path, "g_motd \"Loaded from a file\"\r\nsv_nosuchdvar \"1\"\r\nsv_maxPing \"250\"\r\n");
        ConfigBuilderView &page = p->page();
        p->showTab(MainTab::ConfigBuilder);
        page.loadButton()->click();
        Program::answerFileDialog(&page, "loadConfigDialog", path);

        // A second later the window comes, stays while the settings go, and goes.
        QTRY_VERIFY_WITH_TIMEOUT(page.progressDialog().dialog() != nullptr, 3000);
        QProgressDialog *dialog = page.progressDialog().dialog();
        QCOMPARE(dialog->windowModality(), Qt::WindowModal);
        QTRY_VERIFY(dialog->labelText().contains(QStringLiteral("0 of 3 settings, about ")));
        grab(dialog, "config-progress.png");
        QTRY_VERIFY_WITH_TIMEOUT(page.progressDialog().dialog() == nullptr, 10000);

        QCOMPARE(p->simValue("g_motd"), std::string("Loaded from a file"));
        QCOMPARE(p->simValue("sv_maxPing"), std::string("250"));
        // One alert for the refused line and one for the end; the two accepted settings raise
        // none.
        QCOMPARE(p->alerts.shown.size(), std::size_t(2));
        QCOMPARE(p->alerts.shown[0].text, std::string("Line 2: 'sv_nosuchdvar' returned an error: setadmindvar failed: "
                                                      "dvar 'sv_nosuchdvar' not found.\n"));
        QCOMPARE(p->alerts.shown[0].stopButton, std::string("Stop Loading"));
        // The end sheet says what was done.
        QCOMPARE(p->alerts.shown[1].title, std::string("Configuration Loaded"));
        QCOMPARE(p->alerts.shown[1].text, std::string("2 of 3 settings set; 1 refused by the server."));
        QCOMPARE(p->alerts.shown[1].details,
                 std::string("line 2: sv_nosuchdvar: refused: setadmindvar failed: dvar 'sv_nosuchdvar' not found.\n"
                             "    sv_nosuchdvar \"1\"\n"));
        // The numbers outlast the window: the dialog is null by now, yet the last maximum and
        // progress can still be read.
        QCOMPARE(page.progressDialog().progressMax(), 3.0);
        QCOMPARE(page.progressDialog().currentProgress(), 2.0);
    }

    // Load once stayed enabled after Disconnect, and every line of a file
    // then failed with an alert of its own.
    void loadIsThereOnlyWhileConnected()
    {
        QPushButton *load = p->page().loadButton();
        QVERIFY(load->isEnabled());
        p->program->connectionArea().disconnectButton()->click();
        // The button is checked right after the click with no wait between, so it has to follow
        // the connection at once.
        QVERIFY(!p->program->server().isConnected());
        QVERIFY(!load->isEnabled());

        // A second program with a simulator of its own, never connected. Save stays enabled there
        // because only Load depends on the connection.
        Program fresh; // before the first connection
        QVERIFY(!fresh.page().loadButton()->isEnabled());
        QVERIFY(fresh.page().saveButton()->isEnabled());
    }

    // With nothing chosen, Save once wrote a file of the header and the
    // playlist settings only.
    void saveWithNothingSelectedSaysSo()
    {
        ConfigBuilderView &page = p->page();
        p->showTab(MainTab::ConfigBuilder);
        page.groupTable()->clearSelection();
        page.gametypeTable()->clearSelection();
        page.saveButton()->click();
        // The missing dialog matters as much as the alert: the refusal has to come before a file
        // name is asked for.
        QVERIFY(page.findChild<QFileDialog *>(QStringLiteral("saveConfigDialog")) == nullptr);
        QCOMPARE(p->alerts.titles(), std::vector<std::string>{"Nothing to Save"});

        // One gametype is enough.
        page.gametypeTable()->selectRow(0);
        page.saveButton()->click();
        QVERIFY(page.findChild<QFileDialog *>(QStringLiteral("saveConfigDialog")) != nullptr);
    }

    // After a load the Maps tab reads the server again: its copy of the
    // server's rotation follows the loaded value without a refresh.
    void aLoadHasTheMapsTabReadTheServerAgain()
    {
        auto *rotation = p->window().findChild<QTableView *>(QStringLiteral("serverRotationTable"));
        QVERIFY(rotation);
        const auto path = p->paths.root() / "rotation.cfg";
        // One gametype followed by three maps makes three rows, one for each map.
        const std::string loaded = "gametype tdm map mp_array map mp_cracked map mp_firingrange";
        test::writeFileText(path, "sv_mapRotation \"" + loaded + "\"\r\n");
        // Guards the final check: had the table three rows already, it would prove nothing about
        // the load.
        QVERIFY(rotation->model()->rowCount() != 3);
        p->loadConfig(path);
        QCOMPARE(p->simValue("sv_mapRotation"), loaded);
        // The Maps tab may read the server after the load's window has gone, so the row count is
        // waited for.
        QTRY_COMPARE(rotation->model()->rowCount(), 3);
    }

    // The Playlists tab follows a load too: the list shows what was loaded,
    // so Delete and Apply take out only the row deleted.
    void aLoadHasThePlaylistsTabReadTheServerAgain()
    {
        auto *exclusions = p->window().findChild<KeyHandlingTableView *>(QStringLiteral("exclusionsTable"));
        auto *apply = p->window().findChild<QPushButton *>(QStringLiteral("applyExclusions"));
        QVERIFY(exclusions && apply);
        const auto path = p->paths.root() / "playlists.cfg";
        test::writeFileText(path, "playlist_excludeMap \"mp_array mp_cracked\"\r\n");
        p->loadConfig(path);
        // The two names in the loaded value become two rows. Without this wait the deletion below
        // could act on the list from before the load.
        QTRY_COMPARE(exclusions->model()->rowCount(), 2);
        QCOMPARE(exclusions->model()->index(0, 1).data().toString(), QStringLiteral("Array"));

        exclusions->selectRow(0);
        // Delete takes the row out and Apply sends what is left: "mp_array mp_cracked" without row
        // 0 leaves "mp_cracked" on the server.
        QTest::keyClick(exclusions, Qt::Key_Delete);
        apply->click();
        QCOMPARE(p->simValue("playlist_excludeMap"), std::string("mp_cracked"));
        // The load's end sheet alone.
        QCOMPARE(p->alerts.titles(), std::vector<std::string>{"Configuration Loaded"});
    }

    // Tab leaves a table for the next control and keeps its selection, the
    // one that Save writes.
    void tabLeavesATableWithItsSelection()
    {
        // A widget has the keyboard focus only in an active window, so without this the hasFocus()
        // checks would fail whatever the table did.
        p->window().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&p->window()));
        ConfigBuilderView &page = p->page();
        p->showTab(MainTab::ConfigBuilder);
        auto *groups = page.groupTable();
        // Row 1 and not row 0, so that a selection falling back to the first row would be noticed.
        groups->selectionModel()->select(groups->model()->index(1, 0),
                                         QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        groups->setFocus(Qt::OtherFocusReason);
        QVERIFY(groups->hasFocus());
        QTest::keyClick(groups, Qt::Key_Tab);
        QVERIFY(!groups->hasFocus());
        QCOMPARE(groups->selectionModel()->selectedRows().size(), qsizetype(1));
        QCOMPARE(groups->selectionModel()->selectedRows().front().row(), 1);
    }

    // The program goes while a load is under way, as when the window closes
    // and the loop ends: the job ends and nothing waits forever.
    void goingDuringALoadEndsCleanly_data()
    {
        // Each row is a run of its own with a fresh program: in one the scheduler still works when
        // the program goes, in the other it has been shut down.
        QTest::addColumn<bool>("shutDownFirst");
        QTest::newRow("loop still running") << false;
        QTest::newRow("scheduler shut down") << true;
    }
    void goingDuringALoadEndsCleanly()
    {
        QFETCH(bool, shutDownFirst);
        const auto path = p->paths.root() / "long.cfg";
        // A line takes about 465 bytes, so twenty of them need around ten requests, which leaves
        // plenty still unsent when the program goes.
        std::string text;
        // Two of these go in one request.
        for (int i = 0; i < 20; ++i)
            text += "sv_unknown" + std::to_string(i) + " \"" + std::string(450, 'v') + "\"\r\n";
        test::writeFileText(path, text);
        ConfigBuilderView &page = p->page();
        p->showTab(MainTab::ConfigBuilder);
        page.loadButton()->click();
        Program::answerFileDialog(&page, "loadConfigDialog", path);
        QTRY_VERIFY_WITH_TIMEOUT(page.progressDialog().dialog() != nullptr, 3000);
        // The macro evaluates this again and again while events run, and the window may go in
        // between, so the pointer is tested each time before its label is read.
        QTRY_VERIFY(page.progressDialog().dialog() &&
                    page.progressDialog().dialog()->labelText().contains(QStringLiteral("2 of 20 settings")));
        if (shutDownFirst)
            p->scheduler.shutDown();
        // Only the console program goes; the simulator, scheduler and alerts remain for it to wind
        // down against, and for the check below. A job that never ended would hang here. Each
        // setting is refused with an alert, so a load run to its end would show about twenty;
        // stopping early leaves only the few from the first requests.
        p->program.reset();
        // Stopped after the request being sent, long before the last.
        QVERIFY(p->alerts.shown.size() < 10);
    }

    // Drives the progress window by itself, with no load behind it; the callback only notes that
    // Cancel was asked for.
    void cancelKeepsTheWindowUntilTheRequestBeingSentIsDone()
    {
        bool cancelled = false;
        ConfigProgressWindow window(&p->window(), [&] { cancelled = true; });
        window.setProgressMax(7); // before the window: kept and applied
        window.showProgressWindow("Loading configuration...", 100, 0);
        QProgressDialog *dialog = window.dialog();
        QVERIFY(dialog);
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        window.setProgressMax(3);
        window.setCurrentProgress(1);
        window.setStatusText("120 of 300 settings, about 4 s left");
        QVERIFY(dialog->labelText().contains(QStringLiteral("120 of 300 settings, about 4 s left")));
        auto *bar = dialog->findChild<QProgressBar *>();
        // Read from the bar inside the dialog, to show that the values reached the screen: 1 of 3.
        QCOMPARE(bar->maximum(), 3);
        QCOMPARE(bar->value(), 1);

        auto *cancel = dialog->findChild<QPushButton *>(QStringLiteral("configProgressCancel"));
        QVERIFY(cancel);
        cancel->click();
        QVERIFY(cancelled);
        // Cancel is only a request. The window stays, so that the main window remains blocked
        // until the load has really stopped, and the disabled button can't ask twice.
        QVERIFY(dialog->isVisible());
        QVERIFY(!cancel->isEnabled());
        // Progress may still arrive for the request under way; it must not replace the notice that
        // the load is stopping.
        window.setStatusText("240 of 300 settings, about 2 s left");
        QVERIFY(dialog->labelText().contains(QStringLiteral("Stopping")));
        // Escape would normally cancel and hide a QProgressDialog, so this one has to handle the
        // key differently.
        QTest::keyClick(dialog, Qt::Key_Escape); // asks again, closes nothing
        QVERIFY(dialog->isVisible());

        // Closing is left to the owner of the load, and afterwards no dialog is held any more.
        window.closeProgressWindow();
        QVERIFY(window.dialog() == nullptr);
    }
};

// Makes the main() that builds the application and runs the slots. The moc output is included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(ConfigBuilderWindowTest)
#include "ConfigBuilderWindowTest.moc"
