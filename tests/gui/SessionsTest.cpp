// Several windows of one program: each a full console over its own
// connection, sharing the program's queues, saved servers and rotation stores.
#include "RunningProgram.h"

#include "app/window/ServerSession.h"
#include "catalogs/CatalogData.h"
#include "connection/CoDServer.h"
#include "rotations/CoDMapRotation.h"
#include "rotations/CoDMessageRotation.h"
#include "servers/SavedServerStore.h"
#include "transport/ServerQueues.h"
#include "widgets/KeyHandlingTableView.h"

#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <atomic>
#include <memory>
#include <thread>

using namespace vx;

namespace {

constexpr const char *kPassword = "secret";

struct Running : test::RunningProgram {
    Running() : RunningProgram(SimConfig{0, {}, false, {}}, SimState::makeDefault(kPassword)) {}

    void connect(ServerSession &session, const QString &label = {})
    {
        ConnectionAreaWidget &area = session.connectionArea();
        area.labelField()->setText(label);
        area.hostField()->setText(QStringLiteral("127.0.0.1"));
        area.portField()->setText(QString::number(sim.port()));
        area.passwordLineEdit()->setText(QString::fromUtf8(kPassword));
        area.connectButton()->click();
    }
    ServerSession &first() { return *program->sessions().front(); }

    // The open question sheets, over any window.
    std::vector<QMessageBox *> openQuestions() const
    {
        std::vector<QMessageBox *> open;
        for (ServerSession *session : program->sessions())
            for (auto *box : session->window().findChildren<QMessageBox *>(QStringLiteral("questionSheet")))
                if (box->isVisible())
                    open.push_back(box);
        return open;
    }
};

QStringList menuTexts(QMenu *menu)
{
    QStringList texts;
    for (QAction *action : menu->actions())
        texts << action->text() + (action->isChecked() ? QStringLiteral(" *") : QString());
    return texts;
}

} // namespace

class SessionsTest final : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<Running> r;

private slots:
    void init()
    {
        r = std::make_unique<Running>();
        QVERIFY2(r->sim.ok(), r->sim.error().c_str());
    }
    void cleanup() { r.reset(); }

    // Two windows on one server go through its one queue: an exchange of
    // each waits behind one that holds the queue, so theirs never overlap.
    void twoSessionsOnOneServerShareItsOneQueue()
    {
        ServerSession &a = r->first();
        ServerSession &b = r->program->openSession();
        r->connect(a);
        r->connect(b);
        QVERIFY(a.server().isConnected());
        QVERIFY(b.server().isConnected());
        QCOMPARE(r->program->queues().size(), std::size_t(1));

        const auto queue = r->program->queues().queueFor("127.0.0.1", r->sim.port());
        std::atomic<bool> release = false;
        std::thread holder([&] {
            queue->run([&] {
                while (!release)
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                return RConReply{};
            });
        });
        QTRY_COMPARE(queue->pending(), std::uint64_t(1));
        int answered = 0;
        const auto done = [&answered](const RConReply &reply) {
            QVERIFY(reply.ok());
            ++answered;
        };
        a.server().sendCommandInBackground("status", done);
        b.server().sendCommandInBackground("status", done);
        QTRY_COMPARE(queue->pending(), std::uint64_t(3));
        QCOMPARE(answered, 0);
        release = true;
        holder.join();
        QTRY_COMPARE(answered, 2);
        QCOMPARE(r->program->queues().size(), std::size_t(1));
    }

    // The data files are read at the first window's connection; the second
    // lists the same maps without reading them again.
    void aFurtherWindowListsTheDataFilesTheFirstRead()
    {
        ServerSession &a = r->first();
        r->connect(a);
        QVERIFY(a.server().isConnected());
        const int parsed = r->program->catalogData().parses();
        QCOMPARE(parsed, 4); // maps, playlists, gametypes, unranked settings

        ServerSession &b = r->program->openSession();
        r->connect(b);
        QVERIFY(b.server().isConnected());
        QCOMPARE(r->program->catalogData().parses(), parsed);
        const auto mapsOf = [](ServerSession &session) {
            auto *list = session.window().findChild<QListWidget *>(QStringLiteral("mapList"));
            return list ? list->count() : -1;
        };
        QVERIFY(mapsOf(a) > 0);
        QCOMPARE(mapsOf(b), mapsOf(a));
    }

    void aRotationSavedInOneWindowIsShownInTheOther()
    {
        ServerSession &b = r->program->openSession();
        auto *label = b.window().findChild<QLabel *>(QStringLiteral("labelCurrentMessageRotation"));
        QVERIFY(label);
        QCOMPARE(label->text(), QStringLiteral("Rotation: Unnamed"));

        r->program->messageRotation().addMessage("^2Welcome", "30");
        QVERIFY(r->program->messageRotation().saveUIChanges("Evening"));
        QCOMPARE(label->text(), QStringLiteral("Rotation: Evening"));
        auto *firstLabel = r->first().window().findChild<QLabel *>(QStringLiteral("labelCurrentMessageRotation"));
        QCOMPARE(firstLabel->text(), QStringLiteral("Rotation: Evening"));
    }

    // Closing one window of two asks nothing about the stores both show.
    // Quit asks before any window goes: the shared stores once, over the
    // window Quit was chosen in; Cancel keeps every window open and
    // connected, and an answer closes them all without asking again.
    void unsavedRotationsAreAskedAboutOnceAtQuit()
    {
        ServerSession &a = r->first();
        ServerSession &b = r->program->openSession();
        ServerSession &c = r->program->openSession();
        ServerSession &d = r->program->openSession();
        r->connect(a);
        QVERIFY(a.server().isConnected());
        r->program->mapRotation().addToRotationMap("Nuketown", "Team Deathmatch");

        QVERIFY(d.window().close());
        QVERIFY(r->openQuestions().empty());
        QTRY_COMPARE(r->program->sessions().size(), std::size_t(3));

        const auto answer = [this](const QString &text) {
            QTRY_COMPARE(r->openQuestions().size(), std::size_t(1));
            QMessageBox *box = r->openQuestions().front();
            QCOMPARE(box->windowTitle(), QStringLiteral("Unsaved Changes to Map Rotation"));
            for (QAbstractButton *button : box->buttons())
                if (button->text() == text)
                    button->click();
        };
        QAction *quit = b.window().findChild<QAction *>(QStringLiteral("quitAction"));
        quit->trigger();
        QTRY_COMPARE(r->openQuestions().size(), std::size_t(1));
        QVERIFY(b.window().findChildren<QMessageBox *>().contains(r->openQuestions().front()));
        // Nothing has gone while the question is open.
        QCOMPARE(r->program->sessions(), (std::vector<ServerSession *>{&a, &b, &c}));
        answer(QStringLiteral("Cancel"));
        QTRY_VERIFY(r->openQuestions().empty());
        QTest::qWait(50);
        QCOMPARE(r->program->sessions(), (std::vector<ServerSession *>{&a, &b, &c}));
        for (ServerSession *session : {&a, &b, &c})
            QVERIFY(session->window().isVisible());
        QVERIFY(a.server().isConnected());

        // A further question would keep its window open.
        const QList<QPointer<MainWindow>> windows{&a.window(), &b.window(), &c.window()};
        quit->trigger();
        answer(QStringLiteral("No"));
        for (const QPointer<MainWindow> &window : windows)
            QTRY_VERIFY(!window || !window->isVisible());
        QVERIFY(r->program->sessions().empty());
    }

    // "Open in New Window" on a saved server: a window of its own, connected
    // to it, named by its label; every window's Window menu lists them all.
    void openInNewWindowConnectsAWindowToTheSavedServer()
    {
        ServerSession &a = r->first();
        ConnectionAreaWidget &area = a.connectionArea();
        area.labelField()->setText(QStringLiteral("EU TDM #2"));
        area.hostField()->setText(QStringLiteral("127.0.0.1"));
        area.portField()->setText(QString::number(r->sim.port()));
        area.passwordLineEdit()->setText(QString::fromUtf8(kPassword));
        area.saveButton()->click();
        QVERIFY(r->program->savedServers().latest().contains("EU TDM #2"));

        QAction *open = area.openInNewWindowAction();
        QVERIFY(open->isVisible());
        QVERIFY(a.window().commandMenu(QStringLiteral("&Server"))->actions().contains(open));
        QVERIFY(!open->isEnabled());
        area.savedServerTable()->selectRow(0);
        QVERIFY(open->isEnabled());
        open->trigger();

        QCOMPARE(r->program->sessions().size(), std::size_t(2));
        ServerSession &b = *r->program->sessions().back();
        QVERIFY(b.server().isConnected());
        QVERIFY(!a.server().isConnected());
        QCOMPARE(b.window().windowTitle(), QStringLiteral("EU TDM #2 — Vantorelix Console"));
        QCOMPARE(a.window().windowTitle(), QStringLiteral("Vantorelix Console"));
        // The new window's saved-server list is the program's one list, and
        // its connection area shows the server it opened on, selected.
        ConnectionAreaWidget &opened = b.connectionArea();
        QCOMPARE(opened.savedServerTable()->model()->rowCount(), 1);
        QCOMPARE(opened.labelField()->text(), QStringLiteral("EU TDM #2"));
        QCOMPARE(opened.hostField()->text(), QStringLiteral("127.0.0.1"));
        QCOMPARE(opened.portField()->text(), QString::number(r->sim.port()));
        QCOMPARE(opened.passwordLineEdit()->text(), QString::fromUtf8(kPassword));
        QCOMPARE(opened.passwordLineEdit()->echoMode(), QLineEdit::Password);
        QCOMPARE(opened.savedPasswordLineEdit()->text(), QString::fromUtf8(kPassword));
        QCOMPARE(opened.selectedSavedServers(), std::vector<std::string>{"EU TDM #2"});

        a.window().refreshWindowMenu();
        b.window().refreshWindowMenu();
        QCOMPARE(menuTexts(a.window().windowMenu()), (QStringList{QStringLiteral("Not connected *"),
                                                                  QStringLiteral("EU TDM #2")}));
        QCOMPARE(menuTexts(b.window().windowMenu()), (QStringList{QStringLiteral("Not connected"),
                                                                  QStringLiteral("EU TDM #2 *")}));

        // Asked again, the window already on it comes forward; an unknown label opens nothing.
        QVERIFY(r->program->openServer("EU TDM #2"));
        QVERIFY(!r->program->openServer("Nowhere"));
        QCOMPARE(r->program->sessions().size(), std::size_t(2));

        // A typed connection is named by its address.
        r->connect(a);
        QCOMPARE(a.window().windowTitle(),
                 QStringLiteral("127.0.0.1:%1 — Vantorelix Console").arg(r->sim.port()));
        QCOMPARE(r->program->queues().size(), std::size_t(1));
    }

    // Windows of the same name are told apart by number, in the order they
    // were opened.
    void theWindowMenuTellsWindowsOfOneNameApart()
    {
        ServerSession &a = r->first();
        ServerSession &b = r->program->openSession();
        ServerSession &c = r->program->openSession();
        c.window().refreshWindowMenu();
        QCOMPARE(menuTexts(c.window().windowMenu()),
                 (QStringList{QStringLiteral("Not connected"), QStringLiteral("Not connected (2)"),
                              QStringLiteral("Not connected (3) *")}));
        r->connect(b);
        r->connect(c);
        QVERIFY(b.server().isConnected() && c.server().isConnected());
        const QString address = QStringLiteral("127.0.0.1:%1").arg(r->sim.port());
        a.window().refreshWindowMenu();
        QCOMPARE(menuTexts(a.window().windowMenu()),
                 (QStringList{QStringLiteral("Not connected *"), address, address + QStringLiteral(" (2)")}));
    }

    // A window's session ends with it: its connection closes and it leaves the Window menu.
    void closingAWindowEndsItsSession()
    {
        ServerSession &b = r->program->openSession();
        r->connect(b, QStringLiteral("Second"));
        QVERIFY(b.server().isConnected());
        QVERIFY(b.window().close());
        QTRY_COMPARE(r->program->sessions().size(), std::size_t(1));
        r->first().window().refreshWindowMenu();
        QCOMPARE(menuTexts(r->first().window().windowMenu()), QStringList{QStringLiteral("Not connected *")});
    }
};

QTEST_MAIN(SessionsTest)
#include "SessionsTest.moc"
