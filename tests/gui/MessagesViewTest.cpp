// The Messages tab against the simulated server on loopback, with the real
// scheduler: what the buttons and the quick message field broadcast is read
// back from the simulator.
#include "SimThread.h"
#include "app/qt/ModalState.h"
#include "app/qt/QtScheduler.h"
#include "connection/CoDServer.h"
#include "fakes/FakeAlerts.h"
#include "fakes/MemoryPreferences.h"
#include "rotations/MemoryMessageEditingList.h"
#include "rotations/MessageRotationPlayer.h"
#include "rotations/view/MessageTableModel.h"
#include "rotations/view/MessagesView.h"
#include "rotations/view/QuickMessageField.h"
#include "widgets/KeyHandlingTableView.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTest>

#include <memory>

using namespace vx;

namespace {

constexpr const char *kPassword = "secret";

struct Tab {
    Tab() : sim(SimConfig{0, {}, false, {}}, SimState::makeDefault(kPassword)), scheduler(modal), server(alerts, scheduler)
    {
        server.connectToHost("127.0.0.1", std::to_string(sim.port()), kPassword);
        view.resize(640, 420);
        view.show();
    }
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
    QString status() const { return view.statusLabel()->text(); }

    SimThread sim;
    ModalState modal;
    QtScheduler scheduler;
    test::FakeAlerts alerts;
    test::MemoryPreferences prefs;
    CoDServer server;
    MemoryMessageEditingList list;
    MessageRotationPlayer player{server, alerts, scheduler, prefs, list};
    MessagesView view{list, player, prefs};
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
        t = std::make_unique<Tab>();
        QVERIFY2(t->sim.ok(), t->sim.error().c_str());
        QVERIFY(t->server.isConnected());
        QVERIFY(QTest::qWaitForWindowExposed(&t->view));
    }
    void cleanup() { t.reset(); }

    void startBroadcastsTheRowsInTurnWithTheRowHighlightedAndStopEndsIt()
    {
        QVERIFY(!t->view.startButton()->isEnabled());
        QVERIFY(!t->view.stopButton()->isEnabled());
        t->list.addMessage("^2Welcome^7 to the server", "1");
        t->list.addMessage("Rules: \"no camping\"; be nice", "1");
        QVERIFY(t->view.startButton()->isEnabled());
        t->view.loopCheckBox()->setChecked(true);
        QVERIFY(t->prefs.boolValue("checkBoxLoopMessages"));

        QTest::mouseClick(t->view.startButton(), Qt::LeftButton);
        QCOMPARE(t->said(), Texts{"^2Welcome^7 to the server"});
        QVERIFY(!t->view.startButton()->isEnabled());
        QVERIFY(t->view.stopButton()->isEnabled());
        QCOMPARE(t->view.messageModel()->broadcastRow(), 0);
        QCOMPARE(t->status(), QStringLiteral("Message 1 of 2, next in 1 s"));

        QTRY_COMPARE_WITH_TIMEOUT(t->said().size(), std::size_t(2), 5000);
        QCOMPARE(t->said().back(), std::string("Rules: 'no camping'; be nice"));
        QCOMPARE(t->view.messageModel()->broadcastRow(), 1);
        QCOMPARE(t->view.messageModel()->data(t->view.messageModel()->index(1, 0), Qt::FontRole).value<QFont>().bold(),
                 true);

        QTest::mouseClick(t->view.stopButton(), Qt::LeftButton);
        const std::size_t sent = t->said().size();
        QTest::qWait(1500);
        QCOMPARE(t->said().size(), sent);
        QVERIFY(t->view.startButton()->isEnabled());
        QVERIFY(!t->view.stopButton()->isEnabled());
        QCOMPARE(t->view.messageModel()->broadcastRow(), -1);
        QCOMPARE(t->status(), QString());
    }

    void theQuickMessageTakesColourCodesFromItsMenuAndSendEmptiesIt()
    {
        QuickMessageField *field = t->view.quickMessageField();
        field->setText(QStringLiteral("Hello there"));
        field->setCursorPosition(6);
        std::unique_ptr<QMenu> menu(field->createColourContextMenu());
        QAction *red = nullptr;
        for (QAction *item : menu->actions())
            if (item->text().startsWith(QStringLiteral("Red")))
                red = item;
        QVERIFY(red);
        QCOMPARE(red->text(), QStringLiteral("Red\t^1"));
        red->trigger();
        QCOMPARE(field->text(), QStringLiteral("Hello ^1there"));
        QVERIFY(t->view.colourPreview()->text().contains(QStringLiteral("color:#ff3333\">there")));
        field->setText(field->text() + QStringLiteral("\"; 100% quit; \""));
        QVERIFY(t->view.colourPreview()->text().contains(QStringLiteral("there'; 100. quit; '</span>")));

        QTest::mouseClick(t->view.sendButton(), Qt::LeftButton);
        QCOMPARE(t->said(), Texts{"Hello ^1there'; 100. quit; '"});
        QVERIFY(field->text().isEmpty());
        QVERIFY(t->alerts.shown.empty());
    }

    void rowsAreEditedInPlaceAndReorderedByKeyboardAndByDragging()
    {
        for (const char *m : {"a", "b", "c"})
            t->list.addMessage(m, "5");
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
        QVERIFY(t->view.messageModel()->setData(t->view.messageModel()->index(2, 1), QStringLiteral("2.5")));
        QCOMPARE(t->list.row(2).duration, std::string("2.5"));

        table->setFocus();
        table->selectRow(0);
        QTest::keyClick(table, Qt::Key_Down, Qt::ControlModifier);
        QCOMPARE(t->list.rows(), (std::vector<MessageRow>{{"b", "5"}, {"first", "5"}, {"c", "2.5"}}));
        QCOMPARE(table->selectedRow(), 1);

        // Row 0 dragged below the last row; the view must not remove anything after the drop.
        MessageTableModel *model = t->view.messageModel();
        std::unique_ptr<QMimeData> drag(model->mimeData({model->index(0, 0)}));
        QVERIFY(!model->dropMimeData(drag.get(), Qt::MoveAction, 3, 0, {}));
        QCOMPARE(t->list.rows(), (std::vector<MessageRow>{{"first", "5"}, {"c", "2.5"}, {"b", "5"}}));
        drag.reset(model->mimeData({model->index(2, 0)}));
        model->dropMimeData(drag.get(), Qt::MoveAction, 0, 0, {});
        QCOMPARE(t->list.rows(), (std::vector<MessageRow>{{"b", "5"}, {"first", "5"}, {"c", "2.5"}}));

        // Rows 0 and 2 dragged together between the two rows that stay.
        drag.reset(model->mimeData({model->index(2, 1), model->index(0, 0), model->index(2, 0)}));
        model->dropMimeData(drag.get(), Qt::MoveAction, -1, -1, model->index(1, 0));
        QCOMPARE(t->list.rows(), (std::vector<MessageRow>{{"b", "5"}, {"c", "2.5"}, {"first", "5"}}));

        table->setFocus();
        table->selectionModel()->select(model->index(1, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        QTest::keyClick(table, Qt::Key_Delete);
        QCOMPARE(t->list.rows(), (std::vector<MessageRow>{{"b", "5"}, {"first", "5"}}));
    }
};

QTEST_MAIN(MessagesViewTest)
#include "MessagesViewTest.moc"
