// The Messages tab against the simulated server on loopback, with the real
// scheduler: what the buttons and the quick message field broadcast is read
// back from the simulator.
#include "SimThread.h"
#include "app/qt/ModalState.h"
#include "app/qt/QtScheduler.h"
#include "connection/CoDServer.h"
#include "fakes/FakeAlerts.h"
#include "fakes/MemoryPreferences.h"
#include "fakes/TempPaths.h"
#include "platform/FileWriter.h"
#include "rotations/CoDMessageRotation.h"
#include "fakes/MemoryMessageEditingList.h"
#include "rotations/MessageRotationPlayer.h"
#include "rotations/view/MessageRotationMenu.h"
#include "rotations/view/MessageTableModel.h"
#include "rotations/view/MessagesView.h"
#include "rotations/view/QuickMessageField.h"
#include "widgets/KeyHandlingTableView.h"
#include "widgets/QtDialogs.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

using namespace vx;

namespace {

// Drives the Messages tab through its real widgets and reads back what the simulated server was
// told to broadcast. A fixture starts the simulator and connects to it before its view exists,
// then shows the tab over an in-memory list, over the saved store with its sheets, or over
// changeable facts. Clicks and keys go from the view to the player or the list, then through the
// connection to the simulator, whose broadcast record the tests compare. The in-memory fixture is
// built afresh for each test, so no rows, preferences or broadcasts carry over.
constexpr const char *kPassword = "secret";

// The simulated server and a connection to it, with what it broadcast.
struct Connected {
    // The members are declared in the order they depend on each other: the scheduler needs the
    // modal state, and the server needs alerts and scheduler. Destruction runs the other way, so
    // the connection goes before the simulator it talks to. Keep that order when adding a member.
    Connected()
        : sim(SimConfig{0, {}, false, {}}, SimState::makeDefault(kPassword)), scheduler(modal), server(alerts, scheduler)
    {
        server.connectToHost("127.0.0.1", std::to_string(sim.port()), kPassword);
    }
    // Copies out the text of each "say" broadcast, in the order the simulator holds them. Other
    // commands are left out, so a test can compare the whole list with exactly the messages it
    // expects.
    std::vector<std::string> said()
    {
        std::vector<std::string> texts;
        sim.server().inspect([&](const SimState &state) {
            for (const SimBroadcast &b : state.broadcasts())
                if (b.command == "say")
                    texts.push_back(b.text);
        });
        return texts;
    }

    SimThread sim;
    ModalState modal;
    QtScheduler scheduler;
    test::FakeAlerts alerts;
    test::MemoryPreferences prefs;
    CoDServer server;
};

// The list comes before the player and the view because both are built with a reference to it, and
// the view also takes the player.
struct Tab : Connected {
    Tab()
    {
        view.resize(640, 420);
        view.show();
    }
    QString status() const { return view.statusLabel()->text(); }

    MemoryMessageEditingList list;
    MessageRotationPlayer player{server, alerts, scheduler, prefs, list};
    MessagesView view{list, player, prefs};
};

// The tab as the program builds it: over the message store, with the
// store's buttons and its sheets on the tab's window.
struct StoreTab : Connected {
    // Adding the view to the layout makes the window its parent, although the view is a member
    // here. That works because the window is declared first: the view is destroyed earlier and
    // takes itself off its parent, so the window does not delete it a second time.
    StoreTab()
    {
        (new QVBoxLayout(&window))->addWidget(&view);
        window.resize(720, 460);
        window.show();
    }
    QPushButton *button(const char *name) const { return view.findChild<QPushButton *>(QString::fromLatin1(name)); }
    // Looks only for a visible dialog, since a closed one may still be a child of the window. Null
    // therefore means that no sheet of that name is open, which the tests use to wait for opening
    // as well as closing.
    QDialog *sheet(const char *name) const
    {
        for (auto *dialog : window.findChildren<QDialog *>(QString::fromLatin1(name)))
            if (dialog->isVisible())
                return dialog;
        return nullptr;
    }
    // Saved where VANTORELIX_GRAB_DIR points, for a look at the tab.
    void grab(QWidget &widget, const char *name) const
    {
        const QString dir = qEnvironmentVariable("VANTORELIX_GRAB_DIR");
        if (!dir.isEmpty())
            widget.grab().save(QDir(dir).filePath(QString::fromLatin1(name)));
    }

    test::TempDir dir;
    AtomicFileWriter writer;
    QWidget window;
    QtDialogs dialogs{&window};
    CoDMessageRotation rotation{dir.path() / MessageRotationTraits::kFileName, writer, prefs, alerts, dialogs};
    MessageRotationPlayer player{server, alerts, scheduler, prefs, rotation};
    MessagesView view{rotation, player, prefs};
    MessageRotationMenu menu{rotation, view};
};

// The tab with the facts of the moment in a variable the test changes.
struct FactsTab : Connected {
    // The player and the view each get a function that copies the facts at the moment it is
    // called. A test can thus assign to the facts after construction, but must call
    // refreshPreview() before it looks at the preview again.
    FactsTab()
    {
        view.resize(640, 420);
        view.show();
    }

    MessageFacts facts;
    MemoryMessageEditingList list;
    MessageRotationPlayer player{server, alerts, scheduler, prefs, list, [this] { return facts; }};
    MessagesView view{list, player, prefs, [this] { return facts; }};
};

using Texts = std::vector<std::string>;

} // namespace

class MessagesViewTest final : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<Tab> t;

private slots:
    void init()
    {
        // The simulator is checked before the connection, so a server that could not start is
        // reported with its own error and not as a failed connect. A failure here makes Qt Test
        // skip the test function.
        t = std::make_unique<Tab>();
        QVERIFY2(t->sim.ok(), t->sim.error().c_str());
        QVERIFY(t->server.isConnected());
        QVERIFY(QTest::qWaitForWindowExposed(&t->view));
    }
    // Runs after every test, failed ones too, and closes the view and the connection before the
    // next init().
    void cleanup() { t.reset(); }

    void startBroadcastsTheRowsInTurnWithTheRowHighlightedAndStopEndsIt()
    {
        QVERIFY(!t->view.startButton()->isEnabled());
        QVERIFY(!t->view.stopButton()->isEnabled());
        t->list.addMessage("^2Welcome^7 to the server", "1");
        t->list.addMessage("Rules: \"no camping\"; be nice", "1");
        QVERIFY(t->view.startButton()->isEnabled());
        // Looping has to be on for the Stop check further down: with two rows and no loop, silence
        // after the second could just mean that the list had ended.
        t->view.loopCheckBox()->setChecked(true);
        QVERIFY(t->prefs.boolValue("checkBoxLoopMessages"));

        QTest::mouseClick(t->view.startButton(), Qt::LeftButton);
        // Compared without waiting, so the first row has to go out within the click itself; only
        // the later rows wait for the scheduler.
        QCOMPARE(t->said(), Texts{"^2Welcome^7 to the server"});
        QVERIFY(!t->view.startButton()->isEnabled());
        QVERIFY(t->view.stopButton()->isEnabled());
        QCOMPARE(t->view.messageModel()->broadcastRow(), 0);
        QCOMPARE(t->status(), QStringLiteral("Message 1 of 2, next in 1 s"));

        // The first row lasts 1 second, so the second is due well inside the 5 second limit.
        QTRY_COMPARE_WITH_TIMEOUT(t->said().size(), std::size_t(2), 5000);
        // Double quotes reach the server as single quotes, while the semicolon passes unchanged.
        QCOMPARE(t->said().back(), std::string("Rules: 'no camping'; be nice"));
        QCOMPARE(t->view.messageModel()->broadcastRow(), 1);
        QCOMPARE(t->view.messageModel()->data(t->view.messageModel()->index(1, 0), Qt::FontRole).value<QFont>().bold(),
                 true);

        QTest::mouseClick(t->view.stopButton(), Qt::LeftButton);
        const std::size_t sent = t->said().size();
        // Longer than the 1 second duration of a row: a timer still running after Stop would send
        // another message within this wait and change the count.
        QTest::qWait(1500);
        QCOMPARE(t->said().size(), sent);
        QVERIFY(t->view.startButton()->isEnabled());
        QVERIFY(!t->view.stopButton()->isEnabled());
        // -1 stands for no row being broadcast, which also clears the highlight.
        QCOMPARE(t->view.messageModel()->broadcastRow(), -1);
        QCOMPARE(t->status(), QString());
    }

    void theQuickMessageTakesColourCodesFromItsMenuAndSendEmptiesIt()
    {
        QuickMessageField *field = t->view.quickMessageField();
        field->setText(QStringLiteral("Hello there"));
        // Position 6 is just after "Hello ", so the code chosen from the menu lands in front of
        // "there" and gives "Hello ^1there".
        field->setCursorPosition(6);
        std::unique_ptr<QMenu> menu(field->createColourContextMenu());
        QAction *red = nullptr;
        for (QAction *item : menu->actions())
            if (item->text().startsWith(QStringLiteral("Red")))
                red = item;
        QVERIFY(red);
        // The tab character makes Qt draw the code in the menu's shortcut column, but it remains
        // part of the action's text. That is why the search above matches only the start.
        QCOMPARE(red->text(), QStringLiteral("Red\t^1"));
        red->trigger();
        QCOMPARE(field->text(), QStringLiteral("Hello ^1there"));
        QVERIFY(t->view.colourPreview()->text().contains(QStringLiteral("color:#ff3333\">there")));
        // Adds characters that are changed on sending: each double quote becomes a single quote
        // and the percent sign a full stop. The preview has to show the changed text, the same
        // that the simulator receives below.
        field->setText(field->text() + QStringLiteral("\"; 100% quit; \""));
        QVERIFY(t->view.colourPreview()->text().contains(QStringLiteral("there'; 100. quit; '</span>")));

        QTest::mouseClick(t->view.sendButton(), Qt::LeftButton);
        QCOMPARE(t->said(), Texts{"Hello ^1there'; 100. quit; '"});
        QVERIFY(field->text().isEmpty());
        QVERIFY(t->alerts.shown.empty());
    }

    // Before any fact is known the preview shows the names; with them it
    // shows what the players will read, and the send carries the same.
    void thePreviewShowsTheQuickMessageAsSentAndAnUnknownNameIsMarked()
    {
        FactsTab tab;
        QuickMessageField *field = tab.view.quickMessageField();
        QLabel *preview = tab.view.colourPreview();
        field->setText(QStringLiteral("On {hostname}: {map} {mpa}"));
        QVERIFY(preview->text().contains(QStringLiteral("On {hostname}: {map} {mpa}")));
        QCOMPARE(field->toolTip(), QStringLiteral("Unknown placeholder {mpa}: sent as written."));
        QVERIFY(field->styleSheet().contains(QStringLiteral("border")));

        // The host name brings its own colour code and quotes. The names are filled in before the
        // colours are read and the quotes replaced, so "On {hostname}: {map}" becomes "On ^1Red
        // 'Base': Nuketown", with the red running on over the text that follows.
        tab.facts.hostname = "^1Red \"Base\"";
        tab.facts.map = "Nuketown";
        tab.view.refreshPreview();
        QVERIFY2(preview->text().contains(QStringLiteral("color:#ff3333\">Red 'Base': Nuketown {mpa}")),
                 qPrintable(preview->text()));
        QTest::mouseClick(tab.view.sendButton(), Qt::LeftButton);
        QCOMPARE(tab.said(), Texts{"On ^1Red 'Base': Nuketown {mpa}"});
        // Sending empties the field, so the unknown name is gone with it: the tooltip returns to
        // the list of known placeholders and the border is dropped.
        QCOMPARE(field->toolTip(), QStringLiteral("Replaced when sent: {map} {nextmap} {gametype} {players} "
                                                  "{maxplayers} {hostname} {time} {date}"));
        QVERIFY(field->styleSheet().isEmpty());

        // The table marks a row that names an unknown placeholder, as typed.
        tab.list.replaceRows({{"Next: {nextmap}", "5"}, {"Bye {nam}", "5"}});
        MessageTableModel *model = tab.view.messageModel();
        // A known placeholder leaves the cell without a tooltip, which the model reports as an
        // invalid QVariant and not as an empty string.
        QCOMPARE(model->index(0, int(MessageColumn::Message)).data(Qt::ToolTipRole), QVariant());
        const QModelIndex marked = model->index(1, int(MessageColumn::Message));
        QCOMPARE(marked.data(Qt::DisplayRole).toString(), QStringLiteral("Bye {nam}"));
        QCOMPARE(marked.data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
        QCOMPARE(marked.data(Qt::ToolTipRole).toString(), QStringLiteral("Unknown placeholder {nam}: sent as written."));
        QVERIFY(tab.alerts.shown.empty());
    }

    void rowsAreEditedInPlaceAndReorderedByKeyboardAndByDragging()
    {
        for (const char *m : {"a", "b", "c"})
            t->list.addMessage(m, "5");
        // Checks the model's signals and indexes during every later change to the rows and reports
        // a breach as a test failure, so a move or removal that is announced wrongly fails here
        // even if the final list is right.
        QAbstractItemModelTester tester(t->view.messageModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        KeyHandlingTableView *table = t->view.messageTable();
        table->setFocus();
        table->selectRow(0);

        // Return edits the selected row; the text typed replaces it.
        QTest::keyClick(table, Qt::Key_Return);
        auto *editor = table->viewport()->findChild<QLineEdit *>();
        QVERIFY(editor);
        QTest::keyClicks(editor, QStringLiteral("first"));
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_COMPARE(t->list.row(0).message, std::string("first")); // the editor commits from the loop
        // Column 1 is the duration. It is kept as text, so "2.5" comes back exactly as typed.
        QVERIFY(t->view.messageModel()->setData(t->view.messageModel()->index(2, 1), QStringLiteral("2.5")));
        QCOMPARE(t->list.row(2).duration, std::string("2.5"));

        table->setFocus();
        table->selectRow(0);
        // Ctrl+Down swaps the selected row with the one below, and the selection moves along with
        // it to row 1, so repeated presses keep moving the same message.
        QTest::keyClick(table, Qt::Key_Down, Qt::ControlModifier);
        QCOMPARE(t->list.rows(), (std::vector<MessageRow>{{"b", "5"}, {"first", "5"}, {"c", "2.5"}}));
        QCOMPARE(table->selectedRow(), 1);

        // Row 0 dragged below the last row; the view must not remove anything after the drop.
        MessageTableModel *model = t->view.messageModel();
        std::unique_ptr<QMimeData> drag(model->mimeData({model->index(0, 0)}));
        // The rows have moved although the result is false. In Qt a true result for a move lets
        // the source view delete the dragged rows afterwards, which would lose messages. Row 3 is
        // the place after the last of three rows: b, first, c becomes first, c, b.
        QVERIFY(!model->dropMimeData(drag.get(), Qt::MoveAction, 3, 0, {}));
        QCOMPARE(t->list.rows(), (std::vector<MessageRow>{{"first", "5"}, {"c", "2.5"}, {"b", "5"}}));
        drag.reset(model->mimeData({model->index(2, 0)}));
        model->dropMimeData(drag.get(), Qt::MoveAction, 0, 0, {});
        QCOMPARE(t->list.rows(), (std::vector<MessageRow>{{"b", "5"}, {"first", "5"}, {"c", "2.5"}}));

        // Rows 0 and 2 dragged together between the two rows that stay.
        drag.reset(model->mimeData({model->index(2, 1), model->index(0, 0), model->index(2, 0)}));
        // Row and column -1 with a parent index is how Qt reports a drop onto an item. Dropped on
        // "first", the rows b and c end up above it, in their old order.
        model->dropMimeData(drag.get(), Qt::MoveAction, -1, -1, model->index(1, 0));
        QCOMPARE(t->list.rows(), (std::vector<MessageRow>{{"b", "5"}, {"c", "2.5"}, {"first", "5"}}));

        table->setFocus();
        // Only one cell is named, but the Rows flag widens the selection to the whole row, so
        // Delete removes the message c.
        table->selectionModel()->select(model->index(1, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        QTest::keyClick(table, Qt::Key_Delete);
        QCOMPARE(t->list.rows(), (std::vector<MessageRow>{{"b", "5"}, {"first", "5"}}));
    }


    void messagesAddedThroughTheSheetAreSavedAndBroadcast()
    {
        // Closes the fixture made by init(), so that this test has just one tab and one connection
        // open. The later cleanup() then resets an empty pointer, which does nothing.
        t.reset();
        StoreTab tab;
        QVERIFY2(tab.sim.ok(), tab.sim.error().c_str());
        QVERIFY(QTest::qWaitForWindowExposed(&tab.window));
        QCOMPARE(tab.view.rotationLabel()->text(), QStringLiteral("Rotation: Unnamed"));
        QCOMPARE(tab.menu.title(), QStringLiteral("Message Rotation"));

        QTest::mouseClick(tab.button("addMessageToRotation"), Qt::LeftButton);
        QDialog *sheet = nullptr;
        // The assignment is inside the macro so that the lookup is repeated on each poll until the
        // sheet is visible.
        QTRY_VERIFY((sheet = tab.sheet("messageSheet")));
        auto *message = sheet->findChild<QLineEdit *>(QStringLiteral("messageTextField"));
        auto *duration = sheet->findChild<QLineEdit *>(QStringLiteral("durationTextField"));
        auto *add = sheet->findChild<QPushButton *>(QStringLiteral("addButton"));
        QVERIFY(message && duration && add);
        QVERIFY(!add->isEnabled());
        QTest::keyClicks(message, QStringLiteral("^2Welcome^7 to the server"));
        QTest::keyClicks(duration, QStringLiteral("1"));
        QVERIFY(add->isEnabled());
        QTest::mouseClick(add, Qt::LeftButton);
        // Ready for the next message with the same duration.
        QVERIFY(message->text().isEmpty());
        QCOMPARE(duration->text(), QStringLiteral("1"));
        // Asks the sheet and not the application for its focus widget, so the answer does not
        // depend on the window being active.
        QCOMPARE(sheet->focusWidget(), message);
        QTest::keyClicks(message, QStringLiteral("Rules: \"no camping\"; be nice"));
        QTest::keyClick(message, Qt::Key_Return);
        // The stored rows keep the double quotes as typed; they are replaced only in what is sent.
        QCOMPARE(tab.rotation.editingList(),
                 (std::vector<MessageRow>{{"^2Welcome^7 to the server", "1"}, {"Rules: \"no camping\"; be nice", "1"}}));
        QVERIFY(tab.rotation.unsavedChanges());
        tab.grab(*sheet, "add-message-sheet.png");
        sheet->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Close)->click();
        QTRY_VERIFY(!tab.sheet("messageSheet"));
        QCOMPARE(tab.view.messageModel()->rowCount(), 2);

        // Save with no name asks for one.
        QTest::mouseClick(tab.button("saveMessageRotation"), Qt::LeftButton);
        QTRY_VERIFY((sheet = tab.sheet("nameSheet")));
        QCOMPARE(sheet->windowTitle(), QStringLiteral("Save Message Rotation As"));
        QTest::keyClicks(sheet->findChild<QLineEdit *>(QStringLiteral("nameField")), QStringLiteral("Evening"));
        QTest::mouseClick(sheet->findChild<QPushButton *>(QStringLiteral("acceptButton")), Qt::LeftButton);
        QTRY_VERIFY(!tab.sheet("nameSheet"));
        QCOMPARE(tab.view.rotationLabel()->text(), QStringLiteral("Rotation: Evening"));
        QVERIFY(!tab.rotation.unsavedChanges());
        // Reads the file from disk again, so the comparison shows what was really written and not
        // just what the rotation holds in memory.
        const auto read = RotationFile<MessageRotationTraits>::read(tab.rotation.filePath());
        QCOMPARE(read.rotations.at("Evening").rotationList, tab.rotation.editingList());

        QTest::mouseClick(tab.view.startButton(), Qt::LeftButton);
        QCOMPARE(tab.said(), Texts{"^2Welcome^7 to the server"});
        QTRY_COMPARE_WITH_TIMEOUT(tab.said().size(), std::size_t(2), 5000);
        QCOMPARE(tab.said().back(), std::string("Rules: 'no camping'; be nice"));
        tab.grab(tab.window, "messages-tab.png");
        QTest::mouseClick(tab.view.stopButton(), Qt::LeftButton);
        QVERIFY(!tab.player.isPlaying());
        QVERIFY(tab.view.startButton()->isEnabled());
        QVERIFY(tab.alerts.shown.empty());
    }
};

// Supplies main() with the application object and runs the private slots as tests. The .moc file
// is included below because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(MessagesViewTest)
#include "MessagesViewTest.moc"
