#include "app/qt/ModalState.h"
#include "app/qt/QtBackgroundWorker.h"
#include "app/qt/QtBlockingWait.h"
#include "app/qt/QtAlerts.h"
#include "app/qt/QtPaths.h"
#include "app/qt/QtPreferences.h"
#include "app/qt/QtScheduler.h"

#include "fakes/TempPaths.h"

#include <QAction>
#include <QDialog>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <future>
#include <fstream>
#include <set>
#include <thread>

#include <sys/stat.h>

using namespace std::chrono_literals;

namespace {

QMessageBox *openAlert() { return qobject_cast<QMessageBox *>(QApplication::activeModalWidget()); }

QPushButton *buttonLabelled(QMessageBox *box, const QString &label)
{
    for (QAbstractButton *button : box->buttons())
        if (button->text() == label)
            return qobject_cast<QPushButton *>(button);
    return nullptr;
}

} // namespace

class QtPlatformTest final : public QObject {
    Q_OBJECT

private slots:
    void timersWaitWhileAnAlertIsOpen();
    void alertShowsTitleTextAndOneButton();
    void detailedAlertUnfoldsItsDetails();
    void anAlertOverASheetGivesTheKeyboardBackToTheSheet();
    void twoButtonAlerts_data();
    void twoButtonAlerts();
    void oneShotAndRepeatingTimers();
    void workFromAWorkerRunsOnTheMainThread();
    void postedWorkCanBeCancelledFromEitherSide();
    void aWorkerWaitingForTheMainThreadReturnsOnceShuttingDown();
    void backgroundJobsRunInOrderOffTheMainThread();
    void aWaitTurnsTheLoopButHoldsOurTimersBack();
    void inputMadeDuringAWaitComesAfterUnlessItsWidgetWasOff();
    void preferencesReadStoredValuesThenDefaults();
    void dataFolderIsCreatedOnceWithItsParents();
    void resourcesBesideTheProgramComeFirst();
};

// Qt delivers timers inside a dialog's nested loop; ours must wait for the close.
void QtPlatformTest::timersWaitWhileAnAlertIsOpen()
{
    vx::ModalState modal;
    vx::QtAlerts alerts(modal);
    vx::QtScheduler scheduler(modal);

    std::vector<std::string> events;
    int repeatingRunsWhileOpen = 0;
    int runsSoonAfterClose = 0;
    bool alertOpen = false;
    QElapsedTimer sinceClose;

    vx::TimerId cancelled = vx::kNoTimer;
    const vx::TimerId repeating = scheduler.startTimer(25ms, true, [&] {
        if (alertOpen)
            ++repeatingRunsWhileOpen;
        if (sinceClose.isValid() && sinceClose.elapsed() < 15)
            ++runsSoonAfterClose;
    });
    scheduler.startTimer(10ms, false, [&] {
        events.push_back("alert opens");
        alertOpen = true;
        // Not ours: closes the alert once the other timers have come due behind it.
        QTimer::singleShot(300, [&] {
            QMessageBox *box = openAlert();
            QVERIFY(box);
            scheduler.stopTimer(cancelled);
            events.push_back("closing");
            alertOpen = false;
            sinceClose.start();
            box->defaultButton()->click();
        });
        alerts.showAlert("Busy", "Timers wait");
        events.push_back("alert closed");
    });
    scheduler.startTimer(50ms, false, [&] { events.push_back("one-shot"); });
    scheduler.postDelayed(60ms, [&] { events.push_back("posted"); });
    cancelled = scheduler.startTimer(70ms, false, [&] { events.push_back("stopped while held back"); });

    QTRY_VERIFY(sinceClose.isValid() && sinceClose.elapsed() >= 15);
    scheduler.stopTimer(repeating);

    const std::vector<std::string> expected{"alert opens", "closing", "alert closed", "one-shot", "posted"};
    QCOMPARE(events, expected);
    QCOMPARE(repeatingRunsWhileOpen, 0);
    // It came due about a dozen times behind the alert: one run stands for
    // all of them, perhaps followed by one regular firing (every 25 ms).
    QVERIFY2(runsSoonAfterClose >= 1 && runsSoonAfterClose <= 2, qPrintable(QString::number(runsSoonAfterClose)));
    QVERIFY(!modal.isAlertOpen());
}

void QtPlatformTest::alertShowsTitleTextAndOneButton()
{
    vx::ModalState modal;
    vx::QtAlerts alerts(modal);
    bool seen = false;
    QTimer::singleShot(0, [&] {
        QMessageBox *box = openAlert();
        QVERIFY(box);
        QVERIFY(modal.isAlertOpen());
        QCOMPARE(box->objectName(), vx::QtAlerts::objectName());
        QCOMPARE(box->windowTitle(), QStringLiteral("Unknown dvar"));
        QCOMPARE(box->text(), QStringLiteral("<b>not markup</b>"));
        QCOMPARE(box->textFormat(), Qt::PlainText);
        QCOMPARE(box->buttons().size(), 1);
        QCOMPARE(box->defaultButton()->text(), QStringLiteral("Dismiss"));
        QVERIFY(box->isModal());
        seen = true;
        QTest::keyClick(box, Qt::Key_Return);
    });
    alerts.showAlert("Unknown dvar", "<b>not markup</b>", "Dismiss");
    QVERIFY(seen);
    QVERIFY(!modal.isAlertOpen());
}

// A name sheet that refuses a name raises an alert and stays open: once the
// alert is dismissed, what the admin types must reach the sheet again, not
// the window the sheet blocks.
void QtPlatformTest::anAlertOverASheetGivesTheKeyboardBackToTheSheet()
{
    QWidget window;
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    auto *sheet = new QDialog(&window);
    auto *field = new QLineEdit(sheet);
    sheet->setWindowModality(Qt::WindowModal);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->open();
    QVERIFY(QTest::qWaitForWindowActive(sheet));

    vx::ModalState modal;
    vx::QtAlerts alerts(modal, &window);
    QTimer::singleShot(0, [&] {
        QMessageBox *box = openAlert();
        QVERIFY(box);
        QTest::keyClick(box, Qt::Key_Escape);
    });
    alerts.showAlert("Unable to Add New Map Rotation", "Map Rotation 'Day' already exists!");
    QTRY_COMPARE(QApplication::activeWindow(), sheet);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Night"));
    QCOMPARE(field->text(), QStringLiteral("Night"));
    sheet->close();
}

void QtPlatformTest::detailedAlertUnfoldsItsDetails()
{
    vx::ModalState modal;
    vx::QtAlerts alerts(modal);
    bool seen = false;
    QTimer::singleShot(0, [&] {
        QMessageBox *box = openAlert();
        QVERIFY(box);
        QCOMPARE(box->text(), QStringLiteral("2 dvars were not recognized"));
        QCOMPARE(box->detailedText(), QStringLiteral("a\nb\n"));
        seen = true;
        QTest::keyClick(box, Qt::Key_Return);
    });
    alerts.showDetailedAlert("Unknown dvar", "2 dvars were not recognized", "a\nb\n");
    QVERIFY(seen);
}

// The question, and the alert that offers to stop what it interrupts (OK
// goes on, and is what Return and Escape choose).
void QtPlatformTest::twoButtonAlerts_data()
{
    QTest::addColumn<bool>("stopForm");
    QTest::addColumn<QString>("press");
    QTest::addColumn<bool>("answer");
    QTest::newRow("yes button") << false << QStringLiteral("Replace") << true;
    QTest::newRow("no button") << false << QStringLiteral("Keep") << false;
    QTest::newRow("return takes the default") << false << QStringLiteral("Return") << true;
    QTest::newRow("escape means no") << false << QStringLiteral("Escape") << false;
    QTest::newRow("stop button") << true << QStringLiteral("Stop Loading") << true;
    QTest::newRow("ok goes on") << true << QStringLiteral("OK") << false;
    QTest::newRow("return goes on") << true << QStringLiteral("Return") << false;
    QTest::newRow("escape goes on") << true << QStringLiteral("Escape") << false;
}

void QtPlatformTest::twoButtonAlerts()
{
    QFETCH(bool, stopForm);
    QFETCH(QString, press);
    QFETCH(bool, answer);
    vx::ModalState modal;
    vx::QtAlerts alerts(modal);
    QTimer::singleShot(0, [&] {
        QMessageBox *box = openAlert();
        QVERIFY(box);
        QCOMPARE(box->buttons().size(), 2);
        if (press == QLatin1String("Return"))
            QTest::keyClick(box, Qt::Key_Return);
        else if (press == QLatin1String("Escape"))
            QTest::keyClick(box, Qt::Key_Escape);
        else
            buttonLabelled(box, press)->click();
    });
    if (stopForm)
        QCOMPARE(alerts.showAlertOfferingStop("Remote Command Failure", "Line 1: 'a' returned an error: Timed out",
                                              "Stop Loading"),
                 answer);
    else
        QCOMPARE(alerts.askYesNo("Replace server", "Replace it?", "Replace", "Keep"), answer);
}

void QtPlatformTest::oneShotAndRepeatingTimers()
{
    vx::ModalState modal;
    vx::QtScheduler scheduler(modal);
    int oneShotRuns = 0;
    int repeatingRuns = 0;
    const vx::TimerId oneShot = scheduler.startTimer(5ms, false, [&] { ++oneShotRuns; });
    vx::TimerId repeating = vx::kNoTimer;
    repeating = scheduler.startTimer(5ms, true, [&] {
        if (++repeatingRuns == 3)
            scheduler.stopTimer(repeating); // from inside its own callback
    });
    QVERIFY(scheduler.isTimerActive(oneShot));
    QTRY_COMPARE(repeatingRuns, 3);
    QTest::qWait(30);
    QCOMPARE(repeatingRuns, 3);
    QCOMPARE(oneShotRuns, 1);
    QVERIFY(!scheduler.isTimerActive(oneShot));
    QVERIFY(!scheduler.isTimerActive(repeating));
    scheduler.stopTimer(oneShot); // already gone: nothing happens
    scheduler.stopTimer(vx::kNoTimer);
}

void QtPlatformTest::workFromAWorkerRunsOnTheMainThread()
{
    vx::ModalState modal;
    vx::QtScheduler scheduler(modal);
    QVERIFY(scheduler.isMainThread());

    std::atomic<bool> workerSawMain{true};
    std::atomic<bool> ranOnMain{false};
    std::atomic<bool> postedOnMain{false};
    std::atomic<bool> workerDone{false};
    int valueSetOnMain = 0;
    int valueSeenByWorker = -1;
    std::thread worker([&] {
        workerSawMain = scheduler.isMainThread();
        scheduler.runOnMainAndWait([&] {
            ranOnMain = scheduler.isMainThread();
            valueSetOnMain = 42;
        });
        valueSeenByWorker = valueSetOnMain; // the wait orders the two
        scheduler.postDelayed(0ms, [&] { postedOnMain = scheduler.isMainThread(); });
        workerDone = true;
    });
    QTRY_VERIFY(workerDone.load());
    worker.join();
    QTRY_VERIFY(postedOnMain.load());
    QVERIFY(!workerSawMain);
    QVERIFY(ranOnMain);
    QCOMPARE(valueSeenByWorker, 42);

    bool ranAtOnce = false;
    scheduler.runOnMainAndWait([&] { ranAtOnce = true; });
    QVERIFY(ranAtOnce);
}

// Work posted from the main thread or a worker, cancelled before it is due,
// never runs; the rest runs in its time.
void QtPlatformTest::postedWorkCanBeCancelledFromEitherSide()
{
    vx::ModalState modal;
    vx::QtScheduler scheduler(modal);
    std::vector<std::string> ran;
    const vx::TimerId fromMain = scheduler.postDelayed(20ms, [&] { ran.push_back("main, cancelled"); });
    scheduler.postDelayed(30ms, [&] { ran.push_back("main"); });
    vx::TimerId fromWorker = vx::kNoTimer, kept = vx::kNoTimer;
    std::thread worker([&] {
        fromWorker = scheduler.postDelayed(10ms, [&] { ran.push_back("worker, cancelled"); });
        kept = scheduler.postDelayed(10ms, [&] { ran.push_back("worker"); });
    });
    worker.join();
    QVERIFY(fromMain != fromWorker && fromWorker != kept && kept != vx::kNoTimer);
    // The worker's posts may not have reached the main loop yet.
    scheduler.cancelPosted(fromWorker);
    scheduler.cancelPosted(fromMain);
    QTRY_COMPARE(ran.size(), size_t(2));
    QTest::qWait(50);
    QCOMPARE(ran, (std::vector<std::string>{"worker", "main"}));
    scheduler.cancelPosted(kept); // has run: nothing happens
}

// A worker handing work to a main thread that has stopped turning must not
// wait forever: once the program is shutting down it is told so.
void QtPlatformTest::aWorkerWaitingForTheMainThreadReturnsOnceShuttingDown()
{
    vx::ModalState modal;
    vx::QtScheduler scheduler(modal);
    std::atomic<int> result{-1};
    std::atomic<bool> ran{false};
    std::thread worker([&] { result = scheduler.runOnMainAndWait([&] { ran = true; }) ? 1 : 0; });
    // The main thread is busy and then ends, without turning its loop.
    std::this_thread::sleep_for(50ms);
    QCOMPARE(result.load(), -1);
    scheduler.shutDown();
    worker.join();
    QCOMPARE(result.load(), 0);
    QCoreApplication::processEvents(); // the queued request finds its worker gone
    QVERIFY(!ran);

    std::thread late([&] { result = scheduler.runOnMainAndWait([&] { ran = true; }) ? 1 : 0; });
    late.join();
    QCOMPARE(result.load(), 0);
    QVERIFY(!ran);
}

void QtPlatformTest::backgroundJobsRunInOrderOffTheMainThread()
{
    std::vector<int> order;
    std::atomic<bool> offMain{true};
    std::atomic<int> done{0};
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> holding{false};
    std::thread opener;
    {
        vx::QtBackgroundWorker worker;
        QVERIFY(!worker.isWorkerThread());
        for (int i = 0; i < 5; ++i)
            worker.runInBackground([&, i] {
                offMain = offMain && worker.isWorkerThread() && QThread::currentThread() != qApp->thread();
                order.push_back(i);
                ++done;
            });
        QTRY_COMPARE(done.load(), 5);
        QCOMPARE(order, (std::vector<int>{0, 1, 2, 3, 4}));
        QVERIFY(offMain);

        // Going away: the running job ends, the waiting one is dropped.
        worker.runInBackground([&] {
            holding = true;
            released.wait();
        });
        worker.runInBackground([&] { ++done; });
        QTRY_VERIFY(holding.load());
        opener = std::thread([&] {
            std::this_thread::sleep_for(30ms);
            release.set_value();
        });
    }
    opener.join();
    QCOMPARE(done.load(), 5);
}

// On the main thread the job runs elsewhere while the loop turns (a foreign
// timer fires), and our timers and posts that came due meanwhile run after,
// in their order. Elsewhere the job runs on the calling thread.
void QtPlatformTest::aWaitTurnsTheLoopButHoldsOurTimersBack()
{
    vx::ModalState modal;
    vx::QtScheduler scheduler(modal);
    vx::QtBlockingWait wait(modal);
    std::vector<std::string> events;
    scheduler.postDelayed(20ms, [&] { events.push_back("posted"); });
    scheduler.startTimer(30ms, false, [&] { events.push_back("timer"); });
    QTimer::singleShot(10ms, [&] { events.push_back("not ours"); });
    std::thread::id jobThread;
    QVERIFY(wait.waitsHere());
    QVERIFY(wait.runAndWait([&] {
        jobThread = std::this_thread::get_id();
        std::this_thread::sleep_for(100ms);
    }));
    QVERIFY(jobThread != std::this_thread::get_id());
    QCOMPARE(events, std::vector<std::string>{"not ours"});
    QVERIFY(!modal.isAlertOpen());
    QTRY_COMPARE(events, (std::vector<std::string>{"not ours", "posted", "timer"}));

    std::thread::id workerThread;
    bool waitedThere = true;
    std::thread worker([&] {
        workerThread = std::this_thread::get_id();
        waitedThere = wait.waitsHere();
        wait.runAndWait([&] { jobThread = std::this_thread::get_id(); });
    });
    worker.join();
    QVERIFY(!waitedThere);
    QCOMPARE(jobThread, workerThread);
}

// A click made during a wait acts after it; one on a button that was off
// then is dropped, also when the button is on again by the time the wait
// hands its input on (a map command turns its buttons off while it waits).
void QtPlatformTest::inputMadeDuringAWaitComesAfterUnlessItsWidgetWasOff()
{
    vx::ModalState modal;
    vx::QtBlockingWait wait(modal);
    QWidget window;
    auto *layout = new QHBoxLayout(&window);
    auto *on = new QPushButton(QStringLiteral("on"));
    auto *off = new QPushButton(QStringLiteral("off"));
    layout->addWidget(on);
    layout->addWidget(off);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    int onClicks = 0;
    int offClicks = 0;
    QObject::connect(on, &QPushButton::clicked, [&] { ++onClicks; });
    QObject::connect(off, &QPushButton::clicked, [&] { ++offClicks; });

    off->setEnabled(false);
    QTimer::singleShot(20ms, [&] {
        QTest::mouseClick(on, Qt::LeftButton);
        QTest::mouseClick(off, Qt::LeftButton);
    });
    QVERIFY(wait.runAndWait([] { std::this_thread::sleep_for(150ms); }));
    off->setEnabled(true);
    QCOMPARE(onClicks, 0);
    QTRY_COMPARE(onClicks, 1);
    QTest::qWait(50);
    QCOMPARE(offClicks, 0);

    // A shortcut pressed during a wait triggers its action after it.
    QAction shortcut(QStringLiteral("Do"));
    shortcut.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_K));
    window.addAction(&shortcut);
    int triggered = 0;
    QObject::connect(&shortcut, &QAction::triggered, [&] { ++triggered; });
    on->setFocus();
    QTimer::singleShot(20ms, [&] { QTest::keyClick(on, Qt::Key_K, Qt::ControlModifier); });
    QVERIFY(wait.runAndWait([] { std::this_thread::sleep_for(150ms); }));
    QCOMPARE(triggered, 0);
    QTRY_COMPARE(triggered, 1);
    QTest::qWait(50);
    QCOMPARE(triggered, 1);
}

void QtPlatformTest::preferencesReadStoredValuesThenDefaults()
{
    vx::test::TempDir dir;
    const QString ini = QString::fromStdString((dir.path() / "prefs.ini").string());
    const mode_t umask = ::umask(0);
    {
        vx::QtPreferences prefs(ini);
        prefs.registerDefaults({{"autoUpdatePlayers", false}, {"autoUpdatePlayersTime", 30LL}, {"name", std::string("x")}});
        QCOMPARE(prefs.boolValue("autoUpdatePlayers"), false);
        QCOMPARE(prefs.intValue("autoUpdatePlayersTime"), 30LL);
        QCOMPARE(prefs.stringValue("name"), std::string("x"));
        QCOMPARE(prefs.intValue("never registered"), 0LL);
        QCOMPARE(prefs.stringValue("autoUpdatePlayersTime"), std::string()); // default of another kind

        prefs.setBool("autoUpdatePlayers", true);
        prefs.setInt("autoUpdatePlayersTime", 45);
        prefs.setString("name", "Grüße");
        prefs.setString("autoupdateMapsInterval", "soon");
    }
    ::umask(umask);
    // The file is its owner's alone, whatever the umask when it was made.
    struct stat st {};
    QCOMPARE(::stat(QFile::encodeName(ini).constData(), &st), 0);
    QCOMPARE(st.st_mode & 0777, 0600u);
    vx::QtPreferences again(ini); // stored values outlive the instance; defaults do not
    again.registerDefaults({{"autoupdateMapsInterval", 30LL}});
    QCOMPARE(again.boolValue("autoUpdatePlayers"), true);
    QCOMPARE(again.intValue("autoUpdatePlayersTime"), 45LL);
    QCOMPARE(again.stringValue("name"), std::string("Grüße"));
    QCOMPARE(again.intValue("autoupdateMapsInterval"), 30LL); // stored text is not a number
}

void QtPlatformTest::dataFolderIsCreatedOnceWithItsParents()
{
    vx::test::TempDir dir;
    const auto base = dir.path() / "missing" / "parents";
    const QByteArray saved = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString(base.string()));

    vx::QtPaths paths;
    std::vector<std::filesystem::path> seen(4);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&, i] { seen[i] = paths.dataFolder(); });
    for (auto &t : threads)
        t.join();
    qputenv("XDG_DATA_HOME", saved);

    const auto expected = base / "Vantorelix Console";
    QVERIFY(std::filesystem::is_directory(expected));
    // It holds the records and the saved servers: the administrator's alone.
    QCOMPARE(std::filesystem::status(expected).permissions(), std::filesystem::perms::owner_all);
    for (const auto &path : seen)
        QCOMPARE(path, expected);
    // Computed once: later changes to the environment do not move it.
    QCOMPARE(paths.dataFolder(), expected);
    QVERIFY(!paths.loginName().empty());
}

void QtPlatformTest::resourcesBesideTheProgramComeFirst()
{
    const auto beside = std::filesystem::path(QCoreApplication::applicationDirPath().toStdString()) / "resources";
    if (std::filesystem::exists(beside))
        QSKIP("a resources folder already sits beside the test program");
    QCOMPARE(vx::QtPaths().resourcesFolder(), std::filesystem::path(VANTORELIX_INSTALLED_RESOURCES));
    std::filesystem::create_directory(beside);
    const auto found = vx::QtPaths().resourcesFolder();
    std::filesystem::remove(beside);
    QCOMPARE(found, beside);
}

QTEST_MAIN(QtPlatformTest)
#include "QtPlatformTest.moc"
