/*
 * Runs the whole program in-process against a simulated server and checks what the user would see:
 * the status line, enabled buttons, focus, tabs, menus, alerts and questions. init() builds a
 * fresh program for each test; a test then fills the fields, clicks or types, and reads the result
 * back from the widgets, the server object, the recorded alerts or the simulator's transcript.
 * Connecting finishes inside the click on the button, so tests check right after click(), while
 * questions on closing and input held during an exchange arrive later and are awaited with the
 * QTRY macros. Tests that need the program to quit start the event loop themselves and guard it
 * with a timer. A second, small suite checks the text shown for a command in flight.
 */
#include "RunningProgram.h"
#include "SimThread.h"
#include "app/qt/ModalState.h"
#include "app/qt/QtBlockingWait.h"
#include "app/qt/QtScheduler.h"
#include "platform/FileWriter.h"
#include "servers/SavedServerStore.h"
#include "console/view/ConsoleInputLine.h"
#include "console/view/ConsoleView.h"
#include "console/view/ConsoleOutputWidget.h"
#include "app/window/ConsoleProgram.h"
#include "console/view/HistoryStepper.h"
#include "widgets/KeyHandlingTableView.h"
#include "app/window/MainTabWidget.h"
#include "app/window/MainWindow.h"
#include "servers/view/ConnectionAreaWidget.h"
#include "app/window/WaitingExchange.h"
#include "widgets/MapGametypePairWindowController.h"
#include "connection/CoDServer.h"
#include "fakes/FakeAlerts.h"
#include "fakes/MemoryPreferences.h"
#include "fakes/FileText.h"
#include "fakes/TempPaths.h"
#include "rotations/CoDMapRotation.h"
#include "rotations/CoDMessageRotation.h"

#include <QAbstractButton>
#include <QApplication>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QTabBar>
#include <QPushButton>
#include <QTimer>
#include <QTest>

#include <memory>

using namespace vx;

namespace {

// The simulated server is created with this password, so a test that wants to connect must pass
// it, and any other text stands for a wrong one.
constexpr const char *kPassword = "secret";

// The delay goes in among the simulator's faults. With 0 the tests run at full speed; a few tests
// pass 300 so that a timer set to 150 ms fires while a reply is still outstanding.
SimConfig simConfig(int replyDelayMs)
{
    SimConfig config{0, {}, false, {}};
    config.faults.delayMs = replyDelayMs;
    return config;
}

// The running program with the default simulated server and helpers for the
// connection fields and the console.
struct Running : test::RunningProgram {
    explicit Running(int replyDelayMs = 0)
        : RunningProgram(simConfig(replyDelayMs), SimState::makeDefault(kPassword))
    {
    }
    // The port is asked from the running simulator, not fixed, and turned into text because the
    // port field takes text.
    QString port() const { return QString::number(sim.port()); }

    // Overwrites all four fields, so an empty argument clears its field and does not leave it as
    // it was. Calling it with four empty values is how tests make sure that a later connection
    // cannot come from what was typed.
    void fill(const QString &label, const QString &host, const QString &port, const QString &password)
    {
        program->connectionArea().labelField()->setText(label);
        program->connectionArea().hostField()->setText(host);
        program->connectionArea().portField()->setText(port);
        program->connectionArea().passwordLineEdit()->setText(password);
    }
    QString status() { return window().statusLabel()->text(); }
    // Plain text separates the lines with \n, which lets tests match a whole echoed line such as
    // "] sv_hostname\n".
    QString console() { return program->console().output()->toPlainText(); }
    // Puts the command in the line and presses Return, so it takes the same path as typed input.
    // The qualified setText picks the base class's method whatever the subclass declares under
    // that name.
    void sendConsole(const QString &command)
    {
        program->console().input()->setFocus();
        program->console().input()->QLineEdit::setText(command);
        QTest::keyClick(program->console().input(), Qt::Key_Return);
    }
    // The point is in the coordinates of the table's viewport, so mouse events that use it must be
    // sent to table->viewport(), not to the table. The row must exist: an invalid index has an
    // empty rectangle and no useful centre.
    QPoint savedRowCentre(int row)
    {
        auto *table = program->connectionArea().savedServerTable();
        return table->visualRect(table->model()->index(row, 0)).center();
    }

};

} // namespace

class MainWindowTest final : public QObject {
    Q_OBJECT
private:
    // Owns the program under test. init() fills it and cleanup() empties it; tests that need a
    // slow server assign a new one, and then the new program is fully built before the old one is
    // destroyed.
    std::unique_ptr<Running> r;

    using MessageFile = RotationFile<MessageRotationTraits>;

    // A message rotation "Evening" on file and remembered, loaded by a connect.
    MessageFile::RotationSet connectWithEveningMessages()
    {
        // The file and the remembered name must both be in place before the click on Connect,
        // because connecting is what loads them. The set is returned so that a caller can compare
        // it with what the program loaded.
        MessageFile::RotationSet set;
        // The rotation starts with one message, so a test that adds one and saves must find two in
        // the file.
        set["Evening"] = {"Evening", {{"^3Welcome", "30"}}};
        test::writeFileText(messageFile(), MessageFile::write(set));
        r->prefs.setString("currentMessageRotationName", "Evening");
        r->fill({}, QStringLiteral("127.0.0.1"), r->port(), QString::fromUtf8(kPassword));
        r->program->connectionArea().connectButton()->click();
        return set;
    }
    // Worked out from the current program at each call, so it follows r when a test replaces it.
    std::filesystem::path messageFile() const { return r->paths.dataFolder() / MessageRotationTraits::kFileName; }
    // Answers the open question sheet, which must have this title.
    void answer(const QString &title, const QString &button)
    {
        // A failed check here returns from this helper alone; the calling test goes on and is
        // still reported as failed. The button is matched by its exact text, and if none matches
        // nothing is clicked and the question stays open.
        QMessageBox *box = nullptr;
        // The sheet may not be up yet when close() returns, so this runs the event loop until one
        // is visible or the macro's time is up. The assignment inside the condition keeps the box
        // that was found.
        QTRY_VERIFY((box = openQuestion()));
        QCOMPARE(box->windowTitle(), title);
        for (QAbstractButton *b : box->buttons())
            if (b->text() == button)
                b->click();
    }

    // Boxes that are hidden but still children of the window are passed over, so an answered sheet
    // does not count as open. Returns null when no question is showing, which tests also use to
    // wait until one has gone.
    QMessageBox *openQuestion() const
    {
        for (auto *box : r->window().findChildren<QMessageBox *>(QStringLiteral("questionSheet")))
            if (box->isVisible())
                return box;
        return nullptr;
    }

private slots:
    // Called by the test framework before each test function. A failure here keeps that function
    // from running, so tests can rely on a listening simulator and a window that is on screen.
    void init()
    {
        r = std::make_unique<Running>();
        QVERIFY2(r->sim.ok(), r->sim.error().c_str());
        QVERIFY(QTest::qWaitForWindowExposed(&r->window()));
    }
    // Called after each test, failed ones too, so no window, connection or recorded alert reaches
    // the next test.
    void cleanup() { r.reset(); }

    // Connect needs host, port and password but no label, while Save needs the label as well: with
    // the first three filled Connect is enabled and Save is not, and adding "Sim" enables Save.
    void startsNotConnectedWithConnectDisabledUntilTheFieldsAreFilled()
    {
        QCOMPARE(r->status(), QStringLiteral("Not connected"));
        QVERIFY(!r->program->connectionArea().connectButton()->isEnabled());
        // isVisibleTo() asks whether the button would show if the window did, so the answer does
        // not depend on the window's own state on the screen.
        QVERIFY(!r->program->connectionArea().webPageButton()->isVisibleTo(&r->window()));
        r->fill({}, QStringLiteral("127.0.0.1"), r->port(), QString::fromUtf8(kPassword));
        QVERIFY(r->program->connectionArea().connectButton()->isEnabled());
        QVERIFY(!r->program->connectionArea().saveButton()->isEnabled());
        r->program->connectionArea().labelField()->setText(QStringLiteral("Sim"));
        QVERIFY(r->program->connectionArea().saveButton()->isEnabled());
    }

    // Covers two things: that screen readers get a name for each control the window itself is
    // responsible for, and that Tab goes through the connection fields in reading order.
    void everyControlHasAnAccessibleNameAndTabOrderFollowsTheFields()
    {
        for (QWidget *w : r->window().findChildren<QWidget *>()) {
            const bool control = qobject_cast<QAbstractButton *>(w) || qobject_cast<QLineEdit *>(w) ||
                                 qobject_cast<QAbstractSpinBox *>(w) || qobject_cast<QAbstractItemView *>(w);
            // Editors and headers inside spin boxes and tables belong to their
            // control; the other tabs' pages are their subsystems' own.
            bool part = false;
            // Climbs through all ancestors, not just the direct parent, because an inner editor or
            // button can sit several levels below the spin box, table or menu bar that it belongs
            // to.
            for (QWidget *up = w->parentWidget(); up; up = up->parentWidget()) {
                part = part || qobject_cast<QAbstractSpinBox *>(up) || qobject_cast<QAbstractItemView *>(up) ||
                       qobject_cast<QMenuBar *>(up);
                for (MainTab tab : MainTabWidget::allTabs())
                    part = part || (tab != MainTab::Console && up == r->window().tabs()->page(tab));
            }
            // The class name is printed on failure, since a control without an accessible name has
            // little else to identify it by.
            if (control && !part)
                QVERIFY2(!w->accessibleName().isEmpty(), w->metaObject()->className());
        }
        const QList<QWidget *> order{r->program->connectionArea().labelField(), r->program->connectionArea().hostField(), r->program->connectionArea().portField(),
                                     r->program->connectionArea().passwordLineEdit(), r->program->connectionArea().connectButton(),
                                     r->program->connectionArea().disconnectButton()};
        // Tab skips disabled widgets, so both buttons must be enabled before the walk or the order
        // would come out shorter than the list.
        r->fill({}, QStringLiteral("127.0.0.1"), r->port(), QString::fromUtf8(kPassword)); // Connect enabled
        r->program->connectionArea().connectButton()->click(); // Disconnect enabled
        QVERIFY(r->program->server().isConnected());
        // Keyboard focus belongs to the active window. Without the wait focusWidget() could still
        // be null when the first key is sent.
        r->window().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&r->window()));
        order.front()->setFocus();
        for (qsizetype i = 1; i < order.size(); ++i) {
            // The key goes to whatever has the focus now, so each step starts where the previous
            // one really ended.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), order[i]);
        }
    }

    // Return in the port field must do the same as a click on Connect. The label is left empty,
    // and the status line then names the server "QuickConnect".
    void returnInAFieldConnectsAndTheStatusLineSaysSo()
    {
        r->fill({}, QStringLiteral("127.0.0.1"), r->port(), QString::fromUtf8(kPassword));
        QTest::keyClick(r->program->connectionArea().portField(), Qt::Key_Return);
        QCOMPARE(r->status(), QStringLiteral("Connected to QuickConnect (Unranked)"));
        QVERIFY(r->program->server().isConnected());
        QVERIFY(r->program->connectionArea().connectButton()->isEnabled());
        // Unranked without playlists: seven tabs, Maps but no Playlists.
        const auto tabs = r->window().tabs()->tabs();
        QCOMPARE(tabs.size(), size_t(7));
        // Counting instead of searching also catches a tab that is listed twice.
        QVERIFY(std::count(tabs.begin(), tabs.end(), MainTab::Maps) == 1);
        QVERIFY(std::count(tabs.begin(), tabs.end(), MainTab::Playlists) == 0);

        r->program->connectionArea().disconnectButton()->click();
        QCOMPARE(r->status(), QStringLiteral("Not connected"));
        QVERIFY(!r->program->server().isConnected());
    }

    // "30a" fills the port field, so Connect is enabled and the attempt begins; the port is
    // rejected then, with one alert. The fields keep their text, so Connect must stay enabled for
    // another try.
    void aFailedAttemptShowsNotConnectedAndKeepsConnectEnabled()
    {
        r->fill({}, QStringLiteral("127.0.0.1"), QStringLiteral("30a"), QString::fromUtf8(kPassword));
        r->program->connectionArea().connectButton()->click();
        QCOMPARE(r->status(), QStringLiteral("Not connected"));
        QVERIFY(r->program->connectionArea().connectButton()->isEnabled());
        QCOMPARE(r->alerts.titles(), std::vector<std::string>{"Invalid Port"});
    }

    // The stepper's value is a position in the history: -1 is the empty line where a new command
    // is typed, and 0 is the newest command. Up moves to older commands and Down back again.
    void consoleSendsAndTheStepperRecalls()
    {
        r->fill({}, QStringLiteral("127.0.0.1"), r->port(), QString::fromUtf8(kPassword));
        r->program->connectionArea().connectButton()->click();
        QVERIFY(r->program->server().isConnected());

        r->sendConsole(QStringLiteral("sv_hostname"));
        r->sendConsole(QStringLiteral("g_gametype"));
        QVERIFY(r->console().contains(QStringLiteral("] sv_hostname\n")));
        QVERIFY(r->console().contains(QStringLiteral("] g_gametype\n")));
        QVERIFY(r->program->console().input()->QLineEdit::text().isEmpty());
        // Sending must leave the stepper at -1, or the first Up below would not begin with the
        // newest command.
        QCOMPARE(r->program->console().stepper()->value(), -1);

        const QString before = r->console();
        HistoryStepper *stepper = r->program->console().stepper();
        stepper->setFocus();
        QTest::keyClick(stepper, Qt::Key_Up);
        QCOMPARE(r->program->console().input()->QLineEdit::text(), QStringLiteral("g_gametype"));
        QTest::keyClick(stepper, Qt::Key_Up);
        QCOMPARE(r->program->console().input()->QLineEdit::text(), QStringLiteral("sv_hostname"));
        // Two steps up are undone by two steps down: g_gametype comes back first, then the empty
        // line at -1.
        QTest::keyClick(stepper, Qt::Key_Down);
        QTest::keyClick(stepper, Qt::Key_Down);
        QCOMPARE(stepper->value(), -1);
        QVERIFY(r->program->console().input()->QLineEdit::text().isEmpty());
        QCOMPARE(r->console(), before); // recalling sends nothing
    }

    void savedServerConnectsOnDoubleClick()
    {
        r->fill(QStringLiteral("Simulated"), QStringLiteral("127.0.0.1"), r->port(), QString::fromUtf8(kPassword));
        r->program->connectionArea().saveButton()->click();
        QVERIFY(std::filesystem::exists(r->paths.dataFolder() / SavedServerStore::kFileName));
        // With the typed fields empty, host, port and password can come from nowhere but the saved
        // entry.
        r->fill({}, {}, {}, {});

        auto *table = r->program->connectionArea().savedServerTable();
        QCOMPARE(table->model()->rowCount(), 1);
        const QPoint centre = r->savedRowCentre(0);
        // A plain click comes first and then the double click on the same point, as the events
        // reach the table when a user picks a row and then opens it.
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, centre);
        QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, centre);
        // The saved label takes the place of "QuickConnect" in the status line. No alert means
        // that the password was stored and sent along with the address.
        QCOMPARE(r->status(), QStringLiteral("Connected to Simulated (Unranked)"));
        QVERIFY(r->alerts.shown.empty());
    }

    // The servers are saved as One, Two, Three, but the rows sort by label: One, Three, Two. Rows
    // 0 and 2 are therefore One and Two, and Three is the one that must be left.
    void deleteInTheSavedTableRemovesTheSelectedServers()
    {
        for (const char *label : {"One", "Two", "Three"}) {
            r->fill(QString::fromUtf8(label), QStringLiteral("127.0.0.1"), r->port(), QString::fromUtf8(kPassword));
            r->program->connectionArea().saveButton()->click();
        }
        auto *table = r->program->connectionArea().savedServerTable();
        QCOMPARE(table->model()->rowCount(), 3);
        table->setFocus();
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, r->savedRowCentre(0));
        // Control adds row 2 to the selection. A plain click would drop row 0, and Delete would
        // then remove one server.
        QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::ControlModifier, r->savedRowCentre(2));
        QTest::keyClick(table, Qt::Key_Delete);

        QCOMPARE(table->model()->rowCount(), 1);
        AtomicFileWriter writer;
        // A second store reads the file again from disk, which shows that the deletion was saved
        // and not just taken out of the table's model.
        SavedServerStore store(r->paths.dataFolder() / SavedServerStore::kFileName, r->prefs, r->paths.loginName(),
                               writer, r->alerts);
        const auto left = store.load();
        QCOMPARE(left.size(), size_t(1));
        QCOMPARE(QString::fromStdString(left.begin()->first), QStringLiteral("Three")); // rows sort by label
    }

    // Tab and Shift+Tab visit every control of the window and the Console tab,
    // the tab bar too, and no table keeps the focus for its cells.
    void tabAndShiftTabGoThroughEveryControl()
    {
        // Puts the window in a state where the listed controls can take the focus: a label enables
        // Save, a saved server gives the table a row to select, and being connected enables
        // Disconnect.
        r->fill(QStringLiteral("Sim"), QStringLiteral("127.0.0.1"), r->port(), QString::fromUtf8(kPassword));
        r->program->connectionArea().saveButton()->click();
        r->program->connectionArea().connectButton()->click();
        QVERIFY(r->program->server().isConnected());
        r->window().tabs()->setCurrentIndex(r->window().tabs()->indexOf(r->window().tabs()->page(MainTab::Console)));
        r->window().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&r->window()));

        auto *table = r->program->connectionArea().savedServerTable();
        // Selecting the row comes before the walk because Connect for a saved server works on the
        // selected one. The click also gives the table the focus, which is the starting point for
        // both directions.
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, r->savedRowCentre(0));
        QCOMPARE(QApplication::focusWidget(), table);
        // The focus chain is a ring. The list starts with the control after the table and ends
        // with the table itself, so as many Tabs as there are entries make one full round.
        const QList<QWidget *> wanted{r->program->connectionArea().savedPasswordLineEdit(),
                                      r->program->connectionArea().connectSavedButton(),
                                      r->window().tabs()->tabBar(),
                                      r->program->console().output(),
                                      r->program->console().input(),
                                      r->program->console().stepper(),
                                      r->program->connectionArea().labelField(),
                                      r->program->connectionArea().hostField(),
                                      r->program->connectionArea().portField(),
                                      r->program->connectionArea().passwordLineEdit(),
                                      r->program->connectionArea().connectButton(),
                                      r->program->connectionArea().disconnectButton(),
                                      r->program->connectionArea().saveButton(),
                                      table};
        QList<QWidget *> forward;
        for (qsizetype i = 0; i < wanted.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            forward.push_back(QApplication::focusWidget());
        }
        QCOMPARE(forward, wanted);
        QList<QWidget *> backward;
        for (qsizetype i = 0; i < wanted.size(); ++i) {
            // Shift+Tab arrives from a real keyboard as the Backtab key with Shift held, so both
            // are sent.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
            backward.push_back(QApplication::focusWidget());
        }
        // The table is the last entry in wanted and also the start of the walk, so the reversed
        // list skips it at the front and gets it at the end: Save comes first,
        // savedPasswordLineEdit next to last, then the table.
        QList<QWidget *> wantedBack(wanted.rbegin() + 1, wanted.rend());
        wantedBack.push_back(table);
        QCOMPARE(backward, wantedBack);
    }

    // Tab in the player table moves on to the next control and leaves the
    // selected player alone; its rows are compact enough for a full server.
    void playerTableTakesNoTabAndHasCompactRows()
    {
        r->fill({}, QStringLiteral("127.0.0.1"), r->port(), QString::fromUtf8(kPassword));
        r->program->connectionArea().connectButton()->click();
        QVERIFY(r->program->server().isConnected());
        MainTabWidget *tabs = r->window().tabs();
        // The tab's position is looked up from its page, because which tabs exist depends on the
        // server's settings.
        tabs->setCurrentIndex(tabs->indexOf(tabs->page(MainTab::Players)));
        auto *players = tabs->page(MainTab::Players)->findChild<QTableView *>(QStringLiteral("playersTable"));
        QVERIFY(players);
        // The players may arrive after the connection is made, so this waits for them. Two rows
        // are needed so that a table which kept Tab for itself would have somewhere to move the
        // selection.
        QTRY_VERIFY(players->model()->rowCount() >= 2);
        r->window().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&r->window()));
        players->setFocus();
        // Row 0 is selected through the model, so the test depends on no click position.
        // ClearAndSelect with Rows leaves exactly one whole row selected.
        players->selectionModel()->setCurrentIndex(players->model()->index(0, 0),
                                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        QCOMPARE(players->selectionModel()->selectedRows().size(), 1);
        QTest::keyClick(players, Qt::Key_Tab);
        QVERIFY(QApplication::focusWidget() != players);
        // Both the number of selected rows and the row itself are checked: a Tab that moved the
        // selection down would still leave one row selected.
        QCOMPARE(players->selectionModel()->selectedRows().size(), 1);
        QCOMPARE(players->selectionModel()->selectedRows().front().row(), 0);

        // The style's default was 30 px here: 10 rows of an 18-player server showed.
        const int rowHeight = players->verticalHeader()->sectionSize(0);
        // The bound is 300 + 72 = 372 px for 18 rows. A row of 20 px passes with 360, and one of
        // 21 px fails with 378.
        QVERIFY2(rowHeight * 18 <= 30 * 10 + 18 * 4, QByteArray::number(rowHeight));
        // The lower limit: a row must stay taller than the font, or its text would be cut off.
        QVERIFY(rowHeight > players->fontMetrics().height());
        QCOMPARE(r->program->connectionArea().savedServerTable()->verticalHeader()->defaultSectionSize(), rowHeight);
    }

    // The same history as in the stepper test, but driven by the arrow keys in the input line. The
    // line and the stepper share one position, so the stepper's value must follow the keys pressed
    // in the line.
    void upAndDownInTheConsoleLineStepThroughTheHistory()
    {
        r->fill({}, QStringLiteral("127.0.0.1"), r->port(), QString::fromUtf8(kPassword));
        r->program->connectionArea().connectButton()->click();
        r->sendConsole(QStringLiteral("sv_hostname"));
        r->sendConsole(QStringLiteral("g_gametype"));
        const QString before = r->console();
        ConsoleInputLine *line = r->program->console().input();
        QTest::keyClick(line, Qt::Key_Up);
        QCOMPARE(line->QLineEdit::text(), QStringLiteral("g_gametype"));
        QCOMPARE(r->program->console().stepper()->value(), 0);
        QTest::keyClick(line, Qt::Key_Up);
        QCOMPARE(line->QLineEdit::text(), QStringLiteral("sv_hostname"));
        QTest::keyClick(line, Qt::Key_Down);
        QCOMPARE(line->QLineEdit::text(), QStringLiteral("g_gametype"));
        QTest::keyClick(line, Qt::Key_Down);
        QCOMPARE(r->program->console().stepper()->value(), -1);
        QVERIFY(line->QLineEdit::text().isEmpty());
        // Stepping may change the input line but must neither echo nor send anything, so the
        // output has to be the same as before.
        QCOMPARE(r->console(), before);
    }

    // The port starts with the game's own; Disconnect only while connected;
    // Connect follows the fields also after connecting to a saved server.
    void connectAndDisconnectFollowTheFieldsAndTheConnection()
    {
        QCOMPARE(r->program->connectionArea().portField()->text(), QStringLiteral("28960"));
        QVERIFY(!r->program->connectionArea().disconnectButton()->isEnabled());
        r->fill(QStringLiteral("Sim"), QStringLiteral("127.0.0.1"), r->port(), QString::fromUtf8(kPassword));
        r->program->connectionArea().saveButton()->click();
        // The fields are cleared so that Connect's state after the saved connection can be told
        // apart: it looks at the typed fields, which are empty, and stays disabled although the
        // server is connected.
        r->fill({}, {}, {}, {});
        // A row must be selected first, since the button below connects to the selected saved
        // server.
        QTest::mouseClick(r->program->connectionArea().savedServerTable()->viewport(), Qt::LeftButton, {}, r->savedRowCentre(0));
        r->program->connectionArea().connectSavedButton()->click();
        QVERIFY(r->program->server().isConnected());
        QVERIFY(!r->program->connectionArea().connectButton()->isEnabled());
        QVERIFY(r->program->connectionArea().disconnectButton()->isEnabled());
        r->program->connectionArea().disconnectButton()->click();
        QVERIFY(!r->program->connectionArea().disconnectButton()->isEnabled());
    }

    // The entry is saved with a wrong password, so the connection at the end can succeed only if
    // the field's edited text is used and not the stored one.
    void selectingASavedServerShowsItsPasswordInAFieldThatTakesTyping()
    {
        r->fill(QStringLiteral("Sim"), QStringLiteral("127.0.0.1"), r->port(), QStringLiteral("wrong"));
        r->program->connectionArea().saveButton()->click();
        QLineEdit *saved = r->program->connectionArea().savedPasswordLineEdit();
        // Saving does not select the new row, so the field stays empty until the click below.
        QVERIFY(saved->text().isEmpty());
        QTest::mouseClick(r->program->connectionArea().savedServerTable()->viewport(), Qt::LeftButton, {}, r->savedRowCentre(0));
        QCOMPARE(saved->text(), QStringLiteral("wrong"));
        // text() returns the real characters in this mode; the masking affects only what is drawn.
        QCOMPARE(saved->echoMode(), QLineEdit::Password);

        saved->setFocus();
        // Selects the old text so that typing replaces it. Otherwise the field would hold
        // "wrongsecret".
        saved->selectAll();
        QTest::keyClicks(saved, QString::fromUtf8(kPassword));
        QCOMPARE(saved->text(), QString::fromUtf8(kPassword));
        r->program->connectionArea().connectSavedButton()->click();
        QVERIFY(r->program->server().isConnected());
        QVERIFY(r->alerts.shown.empty());
    }

    // commandMenu() returns the existing menu for a title and adds one the first time it is asked,
    // so different parts of the program can put commands in the same menu without making it twice.
    void theMenuBarCarriesTheCommandsAndQuit()
    {
        MainWindow &w = r->window();
        QMenu *server = w.commandMenu(QStringLiteral("&Server"));
        QCOMPARE(w.commandMenu(QStringLiteral("&Server")), server);
        QCOMPARE(w.menuBar()->actions().first()->menu(), server);
        // Taken before the new title is asked for twice; the bar must then have grown by one menu,
        // not two.
        const auto menusBefore = w.menuBar()->actions().size();
        QMenu *later = w.commandMenu(QStringLiteral("&Later"));
        QVERIFY(later != server);
        QCOMPARE(w.commandMenu(QStringLiteral("&Later")), later);
        QCOMPARE(w.menuBar()->actions().size(), menusBefore + 1);

        QAction *quit = nullptr, *connect = nullptr;
        for (QAction *action : server->actions()) {
            if (action->shortcut() == QKeySequence(QKeySequence::Quit))
                quit = action;
            if (action->text() == QStringLiteral("&Connect"))
                connect = action;
        }
        QVERIFY(quit && connect);
        // The menu command follows the connection fields just as the button does: disabled while
        // they are empty, enabled once they are filled.
        QVERIFY(!connect->isEnabled());
        r->fill({}, QStringLiteral("127.0.0.1"), r->port(), QString::fromUtf8(kPassword));
        QVERIFY(connect->isEnabled());
        connect->trigger();
        QVERIFY(r->program->server().isConnected());

        // Quitting works only on a running event loop, so the trigger is queued and fires once
        // exec() has started.
        QTimer::singleShot(0, quit, &QAction::trigger);
        QTimer stuck;
        stuck.setSingleShot(true);
        // If the command fails to end the loop, this ends it after five seconds with code 1. The
        // comparison with 0 then fails and the test does not hang.
        QObject::connect(&stuck, &QTimer::timeout, qApp, [] { QCoreApplication::exit(1); });
        stuck.start(5000);
        QCOMPARE(QCoreApplication::exec(), 0);
    }

    // Against a server slow to answer, the window keeps painting while each
    // exchange is in flight, and what the administrator types or clicks
    // meanwhile takes effect after the attempt, in order.
    void theWindowPaintsDuringAnExchangeAndInputWaitsForIt()
    {
        // Replaces the program from init() by one whose server waits 300 ms before it replies. It
        // has a new window, so being exposed and active must be waited for again.
        r = std::make_unique<Running>(300);
        QVERIFY(QTest::qWaitForWindowExposed(&r->window()));
        r->window().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&r->window()));
        MainWindow &w = r->window();
        r->fill({}, QStringLiteral("127.0.0.1"), r->port(), QString::fromUtf8(kPassword));

        int paintsWhileSending = 0;
        // Watches paint events from outside the label. It returns false, so the label still gets
        // the event and draws itself. A local class cannot carry Q_OBJECT, so it reports through a
        // plain function instead of a signal.
        struct PaintCounter final : QObject {
            std::function<void()> painted;
            bool eventFilter(QObject *, QEvent *event) override
            {
                if (event->type() == QEvent::Paint)
                    painted();
                return false;
            }
        } counter;
        // Adds 1 for a paint made while the label says "Sending" and 0 for any other, so repaints
        // before and after the exchanges do not count.
        counter.painted = [&] { paintsWhileSending += w.statusLabel()->text().contains(QStringLiteral("Sending")); };
        w.statusLabel()->installEventFilter(&counter);

        QTabBar *tabBar = w.tabs()->tabBar();
        const int consoleIndex = w.tabs()->currentIndex();
        QString statusDuringWait;
        bool inputHeld = false;
        bool busyCursor = false;
        QTimer during; // not ours: it fires inside the wait
        during.setSingleShot(true);
        // Runs inside the click on Connect below, while the reply is outstanding. The results go
        // into local variables and are checked after the click returns, because a failed check in
        // here would only leave the lambda.
        connect(&during, &QTimer::timeout, this, [&] {
            statusDuringWait = w.statusLabel()->text();
            busyCursor = QApplication::overrideCursor() != nullptr;
            r->program->connectionArea().labelField()->setFocus();
            QTest::keyClicks(r->program->connectionArea().labelField(), QStringLiteral("Sim"));
            QTest::mouseClick(tabBar, Qt::LeftButton, {}, tabBar->tabRect(0).center());
            // Read straight after the events were sent: if they had been let through, the label
            // field would already say "Sim" or the tab would have changed.
            inputHeld = r->program->connectionArea().labelField()->text().isEmpty() && w.tabs()->currentIndex() == consoleIndex;
        });
        // Halfway through the 300 ms delay of the first exchange, so the timer fires with that
        // exchange still in flight. It must be started before the click, which returns only after
        // the attempt.
        during.start(150);
        r->program->connectionArea().connectButton()->click();
        QVERIFY(r->program->server().isConnected());

        QCOMPARE(statusDuringWait, QStringLiteral("Connecting to QuickConnect... — Sending dvardump…"));
        QVERIFY(busyCursor);
        QVERIFY(inputHeld);
        QVERIFY(paintsWhileSending > 0);
        // The busy cursor must be taken back as well; one left on the stack would stay over the
        // whole application.
        QCOMPARE(QApplication::overrideCursor(), nullptr);
        // The held typing and click are delivered once the event loop runs again, so both results
        // are waited for.
        QTRY_COMPARE(r->program->connectionArea().labelField()->text(), QStringLiteral("Sim"));
        QTRY_COMPARE(w.tabs()->currentIndex(), 0); // the click on the first tab came last
        // The label typed during the wait does not rename the connection: the attempt had begun
        // without one.
        QCOMPARE(w.statusLabel()->text(), QStringLiteral("Connected to QuickConnect (Unranked)"));
    }

    // Past its first second, an exchange shows how long it has taken; after
    // it the status line is as before.
    void aLongExchangeShowsItsSeconds()
    {
        // Calls the window's exchange hooks directly, with no server involved, so the time shown
        // depends on the clock and not on a reply.
        MainWindow &w = r->window();
        r->program->connectionArea().setStatusText("Connected to Sim (Unranked)");
        w.exchangeStarted(exchangeActivityText("map_rotate"));
        QCOMPARE(w.statusLabel()->text(), QStringLiteral("Connected to Sim (Unranked) — Sending map_rotate…"));
        // The seconds appear with the first full one. The limit of two seconds leaves one to
        // spare, and the label is polled often enough to catch "1 s" before it would change.
        QTRY_COMPARE_WITH_TIMEOUT(w.statusLabel()->text(),
                                  QStringLiteral("Connected to Sim (Unranked) — Sending map_rotate… 1 s"), 2000);
        w.exchangeEnded();
        QCOMPARE(w.statusLabel()->text(), QStringLiteral("Connected to Sim (Unranked)"));
    }

    // Closing the window while an exchange is in flight ends the program once
    // it returns; no further exchange starts.
    void closingDuringAnExchangeEndsTheProgramOnceItReturns()
    {
        r = std::make_unique<Running>(300);
        QVERIFY(QTest::qWaitForWindowExposed(&r->window()));
        r->fill({}, QStringLiteral("127.0.0.1"), r->port(), QString::fromUtf8(kPassword));
        // The click blocks until the attempt is over, so it is queued to run inside exec(). Called
        // directly, it would be finished before the loop and its quit could be tested.
        QTimer::singleShot(0, r->program->connectionArea().connectButton(), &QPushButton::click);
        QTimer closer;
        closer.setSingleShot(true);
        connect(&closer, &QTimer::timeout, this, [this] { r->window().close(); });
        // Closes the window at 150 ms, while the first reply, due after 300 ms, is still awaited.
        closer.start(150);
        QTimer stuck;
        stuck.setSingleShot(true);
        connect(&stuck, &QTimer::timeout, qApp, [] { QCoreApplication::exit(1); });
        stuck.start(5000);
        QCOMPARE(QCoreApplication::exec(), 0);
        QVERIFY(r->wait.isClosing());
        // The dump in flight was answered; the player list after it never went out.
        QCOMPARE(r->sim.server().transcriptLines().size(), size_t(1));
    }

    // Connected with playlists on, on the Playlists tab: Add Exclusion opens
    // the picker on the window and adds its second map. The picker is left
    // open.
    MapGametypePairWindowController *addAnExclusionThroughThePicker()
    {
        // Failures are reported by returning null, because the checking macros contain a plain
        // return and cannot be used in a function with a result. Callers must test the pointer.
        // Having a result also keeps the framework from running this slot as a test.
        r->fill({}, QStringLiteral("127.0.0.1"), r->port(), QString::fromUtf8(kPassword));
        r->program->connectionArea().connectButton()->click();
        if (!r->program->server().isConnected())
            return nullptr;
        // The Playlists tab is absent on the default server, so the setting has to be changed
        // before the tab can be selected.
        r->sendConsole(QStringLiteral("playlist_enabled 1"));
        r->window().tabs()->selectTab(MainTab::Playlists);
        auto *add = r->window().findChild<QPushButton *>(QStringLiteral("addExclusion"));
        if (!add)
            return nullptr;
        add->click();
        auto *picker = r->window().findChild<MapGametypePairWindowController *>();
        // Index 1 exists only when the list has at least two maps. With fewer, nothing is added
        // and the caller's check of the note fails.
        if (picker && picker->mapsPopupButton()->count() > 1) {
            picker->mapsPopupButton()->setCurrentIndex(1);
            picker->addButton()->click();
        }
        return picker;
    }
    // Found by object name and null if there is no such label. The text is empty when nothing is
    // waiting to be applied.
    QLabel *unappliedNote() const { return r->window().findChild<QLabel *>(QStringLiteral("unappliedExclusions")); }

    void unappliedExclusionsAreAskedAboutBeforeLeavingTheTabOrTheServer()
    {
        auto *picker = addAnExclusionThroughThePicker();
        QVERIFY(picker);
        MainTabWidget *tabs = r->window().tabs();
        QCOMPARE(tabs->selectedTab(), MainTab::Playlists);
        QCOMPARE(picker->mode(), PairPickerMode::PlaylistExclusion);
        QCOMPARE(picker->gametypesPopupButton()->currentText(), QStringLiteral("<any gametype>"));
        // Closing the picker does not take back what was added through it, so the note still
        // counts one exclusion.
        picker->reject();
        QLabel *note = unappliedNote();
        QVERIFY(note);
        QCOMPARE(note->text(), QStringLiteral("1 exclusion not applied"));

        // No to the question keeps the tab and then the connection.
        tabs->selectTab(MainTab::Console);
        QCOMPARE(tabs->selectedTab(), MainTab::Playlists);
        r->program->connectionArea().disconnectButton()->click();
        QVERIFY(r->program->server().isConnected());
        // One question came from the attempted tab change and one from Disconnect.
        QCOMPARE(r->alerts.shown.size(), std::size_t(2));
        QCOMPARE(r->alerts.shown[1].title, std::string("Unapplied Exclusions"));

        // Queues one Yes for the next question. This time the disconnect goes through, and the
        // exclusions are dropped with it, which empties the note.
        r->alerts.answers = {true};
        r->program->connectionArea().disconnectButton()->click();
        QVERIFY(!r->program->server().isConnected());
        QCOMPARE(note->text(), QString());
    }

    // Connecting again while connected and closing the window ask too. When
    // a later question keeps the window, the rows are still there and the
    // next close asks again.
    void unappliedExclusionsAreAskedAboutOnConnectAndOnClose()
    {
        auto *picker = addAnExclusionThroughThePicker();
        QVERIFY(picker);
        picker->reject();
        QLabel *note = unappliedNote();
        QCOMPARE(note->text(), QStringLiteral("1 exclusion not applied"));
        // The count before the refused attempt. Refusing must happen before anything is sent, so
        // the transcript may not grow.
        const std::size_t requests = r->sim.server().transcriptLines().size();

        r->program->connectionArea().connectButton()->click(); // Keep Editing
        QCOMPARE(r->alerts.titles(), std::vector<std::string>{"Unapplied Exclusions"});
        QCOMPARE(r->sim.server().transcriptLines().size(), requests);
        QVERIFY(r->program->server().isConnected());
        QCOMPARE(note->text(), QStringLiteral("1 exclusion not applied"));

        // close() returns false when the window turns the request down.
        QVERIFY(!r->window().close()); // Keep Editing
        QCOMPARE(r->alerts.shown.size(), std::size_t(2));
        QVERIFY(r->window().isVisible());

        // An unsaved map rotation brings a second question after the one about exclusions, which
        // makes it possible to agree to the first and cancel the second.
        r->program->mapRotation().addToRotationMap("Nuketown", "Team Deathmatch");
        r->alerts.answers = {true}; // Discard Changes, then the map rotation's Cancel
        // False again, though the exclusions may go: the map rotation's question is a sheet on the
        // window, still open when close() returns. It does not go through the fake alerts, so
        // answer() has to press its button.
        QVERIFY(!r->window().close());
        answer(QStringLiteral("Unsaved Changes to Map Rotation"), QStringLiteral("Cancel"));
        QTRY_VERIFY(!openQuestion());
        QVERIFY(r->window().isVisible());
        // Agreeing to discard takes effect only when the window really closes. Cancel in the later
        // question must therefore leave the exclusion in place.
        QCOMPARE(note->text(), QStringLiteral("1 exclusion not applied"));

        r->alerts.answers = {true};
        QVERIFY(!r->window().close());
        // The alerts so far: one from Connect and three from the closes. The map rotation's sheets
        // are not counted among them.
        QCOMPARE(r->alerts.shown.size(), std::size_t(4));
        answer(QStringLiteral("Unsaved Changes to Map Rotation"), QStringLiteral("No"));
        QTRY_VERIFY(!r->window().isVisible());
    }

    void connectingReloadsTheMessageRotationsAndClosingAsksAboutBothStores()
    {
        MessageFile::RotationSet set = connectWithEveningMessages();
        const auto file = messageFile();
        QVERIFY(r->program->server().isConnected());
        // Compared with the set that was written before connecting, so the list must have come
        // from the file.
        QCOMPARE(r->program->messageRotation().editingList(), set["Evening"].rotationList);
        QCOMPARE(r->window().findChild<QLabel *>(QStringLiteral("labelCurrentMessageRotation"))->text(),
                 QStringLiteral("Rotation: Evening"));
        QStringList menus;
        for (QAction *action : r->window().menuBar()->actions())
            menus << action->text();
        QVERIFY2(menus.contains(QStringLiteral("Message Rotation")), qPrintable(menus.join(QLatin1Char(','))));
        QVERIFY(menus.contains(QStringLiteral("Map Rotation")));

        // Each store with unsaved edits asks in turn; the window goes after the last.
        r->program->mapRotation().addToRotationMap("Nuketown", "Team Deathmatch");
        r->program->messageRotation().addMessage("Vote for the next map", "20");
        // The close is put off until the sheets are answered, so it returns false even though the
        // window goes in the end. Yes for the messages must write their file; No for the maps lets
        // their edit go.
        QVERIFY(!r->window().close());
        answer(QStringLiteral("Unsaved Changes to Message Rotation"), QStringLiteral("Yes"));
        QVERIFY(r->window().isVisible());
        answer(QStringLiteral("Unsaved Changes to Map Rotation"), QStringLiteral("No"));
        QTRY_VERIFY(!r->window().isVisible());
        // Read back from disk: the first message plus the added one makes two.
        QCOMPARE(MessageFile::read(file).rotations.at("Evening").rotationList.size(), std::size_t(2));
    }

    // "No" lets a store's edits go only for that close: when a later store's
    // question is cancelled the window stays, the first store keeps its mark
    // (the label says so) and the next close asks it again.
    void aCancelledCloseAsksEveryStoreAgain()
    {
        // Leaves the program connected with one stored message; the edits below then make both
        // stores unsaved.
        connectWithEveningMessages();
        const auto file = messageFile();
        QVERIFY(r->program->server().isConnected());

        r->program->mapRotation().addToRotationMap("Nuketown", "Team Deathmatch");
        r->program->messageRotation().addMessage("Vote for the next map", "20");
        auto *label = r->window().findChild<QLabel *>(QStringLiteral("labelCurrentMessageRotation"));
        QCOMPARE(label->text(), QStringLiteral("Rotation: Evening (edited)"));
        QVERIFY(!r->window().close());
        answer(QStringLiteral("Unsaved Changes to Message Rotation"), QStringLiteral("No"));
        answer(QStringLiteral("Unsaved Changes to Map Rotation"), QStringLiteral("Cancel"));
        // Waits until the cancelled sheet has gone, so that the next close starts from a window
        // with no question open.
        QTRY_VERIFY(!openQuestion());
        QVERIFY(r->window().isVisible());
        QVERIFY(r->program->messageRotation().unsavedChanges());
        QCOMPARE(label->text(), QStringLiteral("Rotation: Evening (edited)"));

        QVERIFY(!r->window().close());
        answer(QStringLiteral("Unsaved Changes to Message Rotation"), QStringLiteral("Yes"));
        answer(QStringLiteral("Unsaved Changes to Map Rotation"), QStringLiteral("No"));
        QTRY_VERIFY(!r->window().isVisible());
        // Two messages on disk show that the added one outlived the earlier No and was written by
        // the Yes of the second close.
        QCOMPARE(MessageFile::read(file).rotations.at("Evening").rotationList.size(), std::size_t(2));
    }

    void closingTheWindowQuits()
    {
        // This is a setting of the whole application, and without it closing the window would
        // leave the loop running.
        QVERIFY(QGuiApplication::quitOnLastWindowClosed());
        // Only a running loop quits; a stuck one ends with 1 after a while.
        QTimer::singleShot(0, &r->window(), [this] { r->window().close(); });
        QTimer stuck;
        stuck.setSingleShot(true);
        connect(&stuck, &QTimer::timeout, qApp, [] { QCoreApplication::exit(1); });
        stuck.start(5000);
        QCOMPARE(QCoreApplication::exec(), 0);
    }
};

// The status line's text for an exchange: never a password.
class ActivityTextTest final : public QObject {
    Q_OBJECT
private slots:
    // The rows feed the test below, one run for each, with the command sent and the text expected
    // on the status line.
    void passwordsNeverShow_data()
    {
        QTest::addColumn<QByteArray>("command");
        QTest::addColumn<QByteArray>("shown");
        QTest::newRow("plain") << QByteArray("map_rotate") << QByteArray("Sending map_rotate…");
        // What follows rcon_password is dropped, quotes included, while the command and the
        // setting's name stay readable.
        QTest::newRow("set") << QByteArray("setadmindvar rcon_password \"s3cret\"")
                             << QByteArray("Sending setadmindvar rcon_password…");
        // The name is matched without regard to case but shown as it was typed.
        QTest::newRow("case") << QByteArray("set RCON_PASSWORD s3cret") << QByteArray("Sending set RCON_PASSWORD…");
        // With no value after the name there is nothing to drop, and the text is the same as for
        // any other command.
        QTest::newRow("query") << QByteArray("rcon_password") << QByteArray("Sending rcon_password…");
        // The name is looked for anywhere in the text, not just at its start, so a second command
        // after a semicolon is covered too.
        QTest::newRow("later") << QByteArray("say hi; rcon_password x") << QByteArray("Sending say hi; rcon_password…");
        // A line break becomes a space, which keeps the status text on one line.
        QTest::newRow("lines") << QByteArray("say a\nb") << QByteArray("Sending say a b…");
        // Cut to 60 bytes, never inside a character: "say " and 28 two-byte letters.
        QTest::newRow("long") << QByteArray("say ") + QString(70, QChar(0xE9)).toUtf8()
                              << QByteArray("Sending say ") + QString(28, QChar(0xE9)).toUtf8() + QByteArray("…");
    }
    // Compared as UTF-8 bytes, since the cut is measured in bytes and the ellipsis takes more than
    // one.
    void passwordsNeverShow()
    {
        QFETCH(QByteArray, command);
        QFETCH(QByteArray, shown);
        QCOMPARE(QByteArray::fromStdString(exchangeActivityText(command.toStdString())), shown);
    }
};

// The two suites share one QApplication, of which a process can have just one. Their results are
// joined with | and not ||, so both run even if one fails, and the exit code is nonzero if either
// did. The language leaves open which operand runs first, so neither suite may depend on the
// other.
int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QTEST_SET_MAIN_SOURCE_PATH
    ActivityTextTest activity;
    MainWindowTest window;
    return QTest::qExec(&activity, argc, argv) | QTest::qExec(&window, argc, argv);
}
#include "MainWindowTest.moc"
