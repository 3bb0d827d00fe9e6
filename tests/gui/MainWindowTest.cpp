#include "SimThread.h"
#include "app/qt/ModalState.h"
#include "app/qt/QtScheduler.h"
#include "platform/FileWriter.h"
#include "servers/SavedServerStore.h"
#include "app/window/ConsoleInputLine.h"
#include "app/window/ConsoleOutputWidget.h"
#include "app/window/ConsoleProgram.h"
#include "app/window/HistoryStepper.h"
#include "widgets/KeyHandlingTableView.h"
#include "app/window/MainTabWidget.h"
#include "app/window/MainWindow.h"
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
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QTest>

#include <memory>

using namespace vx;

namespace {

constexpr const char *kPassword = "secret";

// The whole program over fake alerts, memory preferences and a temporary data
// folder, with a simulated server on loopback.
struct Running {
    Running()
        : sim(SimConfig{0, {}, false, {}}, SimState::makeDefault(kPassword)), scheduler(modal)
    {
        ConsoleProgram::registerPreferenceDefaults(prefs);
        program = std::make_unique<ConsoleProgram>(alerts, scheduler, prefs, paths);
        window().show();
    }
    MainWindow &window() { return program->window(); }
    QString port() const { return QString::number(sim.port()); }

    void fill(const QString &label, const QString &host, const QString &port, const QString &password)
    {
        window().labelField()->setText(label);
        window().hostField()->setText(host);
        window().portField()->setText(port);
        window().passwordLineEdit()->setText(password);
    }
    QString status() { return window().statusLabel()->text(); }
    QString console() { return window().consoleOutput()->toPlainText(); }
    void sendConsole(const QString &command)
    {
        window().consoleInput()->setFocus();
        window().consoleInput()->QLineEdit::setText(command);
        QTest::keyClick(window().consoleInput(), Qt::Key_Return);
    }
    QPoint savedRowCentre(int row)
    {
        auto *table = window().savedServerTable();
        return table->visualRect(table->model()->index(row, 0)).center();
    }

    SimThread sim;
    ModalState modal;
    QtScheduler scheduler;
    test::FakeAlerts alerts;
    test::MemoryPreferences prefs;
    test::TempPaths paths;
    std::unique_ptr<ConsoleProgram> program;
};

} // namespace

class MainWindowTest final : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<Running> r;

    QMessageBox *openQuestion() const
    {
        for (auto *box : r->window().findChildren<QMessageBox *>(QStringLiteral("questionSheet")))
            if (box->isVisible())
                return box;
        return nullptr;
    }

private slots:
    void init()
    {
        r = std::make_unique<Running>();
        QVERIFY2(r->sim.ok(), r->sim.error().c_str());
        QVERIFY(QTest::qWaitForWindowExposed(&r->window()));
    }
    void cleanup() { r.reset(); }

    void startsNotConnectedWithConnectDisabledUntilTheFieldsAreFilled()
    {
        QCOMPARE(r->status(), QStringLiteral("Not connected"));
        QVERIFY(!r->window().connectButton()->isEnabled());
        QVERIFY(!r->window().webPageButton()->isVisibleTo(&r->window()));
        r->fill({}, QStringLiteral("127.0.0.1"), r->port(), QString::fromUtf8(kPassword));
        QVERIFY(r->window().connectButton()->isEnabled());
        QVERIFY(!r->window().saveButton()->isEnabled());
        r->window().labelField()->setText(QStringLiteral("Sim"));
        QVERIFY(r->window().saveButton()->isEnabled());
    }

    void everyControlHasAnAccessibleNameAndTabOrderFollowsTheFields()
    {
        for (QWidget *w : r->window().findChildren<QWidget *>()) {
            const bool control = qobject_cast<QAbstractButton *>(w) || qobject_cast<QLineEdit *>(w) ||
                                 qobject_cast<QAbstractSpinBox *>(w) || qobject_cast<QAbstractItemView *>(w);
            // Editors and headers inside spin boxes and tables belong to their
            // control; the other tabs' pages are their subsystems' own.
            bool part = false;
            for (QWidget *up = w->parentWidget(); up; up = up->parentWidget()) {
                part = part || qobject_cast<QAbstractSpinBox *>(up) || qobject_cast<QAbstractItemView *>(up);
                for (MainTab tab : MainTabWidget::allTabs())
                    part = part || (tab != MainTab::Console && up == r->window().tabs()->page(tab));
            }
            if (control && !part)
                QVERIFY2(!w->accessibleName().isEmpty(), w->metaObject()->className());
        }
        const QList<QWidget *> order{r->window().labelField(), r->window().hostField(), r->window().portField(),
                                     r->window().passwordLineEdit(), r->window().connectButton(),
                                     r->window().disconnectButton()};
        r->fill({}, QStringLiteral("127.0.0.1"), r->port(), QString::fromUtf8(kPassword)); // Connect enabled
        r->window().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&r->window()));
        order.front()->setFocus();
        for (qsizetype i = 1; i < order.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), order[i]);
        }
    }

    void returnInAFieldConnectsAndTheStatusLineSaysSo()
    {
        r->fill({}, QStringLiteral("127.0.0.1"), r->port(), QString::fromUtf8(kPassword));
        QTest::keyClick(r->window().portField(), Qt::Key_Return);
        QCOMPARE(r->status(), QStringLiteral("Connected to QuickConnect (Unranked)"));
        QVERIFY(r->program->server().isConnected());
        QVERIFY(r->window().connectButton()->isEnabled());
        // Unranked without playlists: six tabs, Maps but no Playlists.
        const auto tabs = r->window().tabs()->tabs();
        QCOMPARE(tabs.size(), size_t(6));
        QVERIFY(std::count(tabs.begin(), tabs.end(), MainTab::Maps) == 1);
        QVERIFY(std::count(tabs.begin(), tabs.end(), MainTab::Playlists) == 0);

        r->window().disconnectButton()->click();
        QCOMPARE(r->status(), QStringLiteral("Not connected"));
        QVERIFY(!r->program->server().isConnected());
    }

    void aFailedAttemptShowsNotConnectedAndKeepsConnectEnabled()
    {
        r->fill({}, QStringLiteral("127.0.0.1"), QStringLiteral("30a"), QString::fromUtf8(kPassword));
        r->window().connectButton()->click();
        QCOMPARE(r->status(), QStringLiteral("Not connected"));
        QVERIFY(r->window().connectButton()->isEnabled());
        QCOMPARE(r->alerts.titles(), std::vector<std::string>{"Invalid Port"});
    }

    void consoleSendsAndTheStepperRecalls()
    {
        r->fill({}, QStringLiteral("127.0.0.1"), r->port(), QString::fromUtf8(kPassword));
        r->window().connectButton()->click();
        QVERIFY(r->program->server().isConnected());

        r->sendConsole(QStringLiteral("sv_hostname"));
        r->sendConsole(QStringLiteral("g_gametype"));
        QVERIFY(r->console().contains(QStringLiteral("] sv_hostname\n")));
        QVERIFY(r->console().contains(QStringLiteral("] g_gametype\n")));
        QVERIFY(r->window().consoleInput()->QLineEdit::text().isEmpty());
        QCOMPARE(r->window().historyStepper()->value(), -1);

        const QString before = r->console();
        HistoryStepper *stepper = r->window().historyStepper();
        stepper->setFocus();
        QTest::keyClick(stepper, Qt::Key_Up);
        QCOMPARE(r->window().consoleInput()->QLineEdit::text(), QStringLiteral("g_gametype"));
        QTest::keyClick(stepper, Qt::Key_Up);
        QCOMPARE(r->window().consoleInput()->QLineEdit::text(), QStringLiteral("sv_hostname"));
        QTest::keyClick(stepper, Qt::Key_Down);
        QTest::keyClick(stepper, Qt::Key_Down);
        QCOMPARE(stepper->value(), -1);
        QVERIFY(r->window().consoleInput()->QLineEdit::text().isEmpty());
        QCOMPARE(r->console(), before); // recalling sends nothing
    }

    void savedServerConnectsOnDoubleClick()
    {
        r->fill(QStringLiteral("Simulated"), QStringLiteral("127.0.0.1"), r->port(), QString::fromUtf8(kPassword));
        r->window().saveButton()->click();
        QVERIFY(std::filesystem::exists(r->paths.dataFolder() / SavedServerStore::kFileName));
        r->fill({}, {}, {}, {});

        auto *table = r->window().savedServerTable();
        QCOMPARE(table->model()->rowCount(), 1);
        const QPoint centre = r->savedRowCentre(0);
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, centre);
        QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, centre);
        QCOMPARE(r->status(), QStringLiteral("Connected to Simulated (Unranked)"));
        QVERIFY(r->alerts.shown.empty());
    }

    void deleteInTheSavedTableRemovesTheSelectedServers()
    {
        for (const char *label : {"One", "Two", "Three"}) {
            r->fill(QString::fromUtf8(label), QStringLiteral("127.0.0.1"), r->port(), QString::fromUtf8(kPassword));
            r->window().saveButton()->click();
        }
        auto *table = r->window().savedServerTable();
        QCOMPARE(table->model()->rowCount(), 3);
        table->setFocus();
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, r->savedRowCentre(0));
        QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::ControlModifier, r->savedRowCentre(2));
        QTest::keyClick(table, Qt::Key_Delete);

        QCOMPARE(table->model()->rowCount(), 1);
        AtomicFileWriter writer;
        SavedServerStore store(r->paths.dataFolder() / SavedServerStore::kFileName, r->prefs, r->paths.loginName(),
                               writer, r->alerts);
        const auto left = store.load();
        QCOMPARE(left.size(), size_t(1));
        QCOMPARE(QString::fromStdString(left.begin()->first), QStringLiteral("Three")); // rows sort by label
    }

    void connectingReloadsTheMessageRotationsAndClosingAsksAboutBothStores()
    {
        using MessageFile = RotationFile<MessageRotationTraits>;
        MessageFile::RotationSet set;
        set["Evening"] = {"Evening", {{"^3Welcome", "30"}}};
        const auto file = r->paths.dataFolder() / MessageRotationTraits::kFileName;
        test::writeFileText(file, MessageFile::write(set));
        r->prefs.setString("currentMessageRotationName", "Evening");
        r->fill({}, QStringLiteral("127.0.0.1"), r->port(), QString::fromUtf8(kPassword));
        r->window().connectButton()->click();
        QVERIFY(r->program->server().isConnected());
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
        const auto answer = [this](const QString &title, const QString &button) {
            QMessageBox *box = nullptr;
            QTRY_VERIFY((box = openQuestion()));
            QCOMPARE(box->windowTitle(), title);
            for (QAbstractButton *b : box->buttons())
                if (b->text() == button)
                    b->click();
        };
        QVERIFY(!r->window().close());
        answer(QStringLiteral("Unsaved Changes to Message Rotation"), QStringLiteral("Yes"));
        QVERIFY(r->window().isVisible());
        answer(QStringLiteral("Unsaved Changes to Map Rotation"), QStringLiteral("No"));
        QTRY_VERIFY(!r->window().isVisible());
        QCOMPARE(MessageFile::read(file).rotations.at("Evening").rotationList.size(), std::size_t(2));
    }

    void closingTheWindowQuits()
    {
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

QTEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"
