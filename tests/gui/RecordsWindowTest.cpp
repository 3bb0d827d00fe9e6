// The Records module through the real window against the simulated server:
// the reason sheet before a kick or ban, the checked command, the actions log
// and a console ban that outlasts the server's own.
#include "RunningProgram.h"
#include "SimStateFile.h"
#include "app/window/MainTabWidget.h"
#include "app/window/MainWindow.h"
#include "servers/view/ConnectionAreaWidget.h"
#include "connection/CoDServer.h"
#include "records/ConsoleBanKeeper.h"
#include "records/RecordsOpener.h"
#include "records/SociRecordsStore.h"
#include "records/view/PlayerActionSheet.h"
#include "records/view/RecordsView.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QProcess>
#include <QTimer>
#include <QLabel>
#include <QDateTime>
#include <QLocale>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include <algorithm>
#include <filesystem>
#include <memory>

using namespace vx;

namespace {

// Goes into the simulated server's state and into the login field, so both sides agree.
constexpr const char *kPassword = "secret";

// Ann comes back to her slot right after the third player list the server
// sends (the one after connecting, the check before the ban, the refresh
// after it).
constexpr const char *kScript = "players none\n"
                                "set sv_kickBanTime 300\n"
                                "player 3 Ann address=192.0.2.3:28960 guid=3333\n"
                                "player 5 Bob address=192.0.2.5:28960 guid=5555\n"
                                "after 3 join 3 Ann address=192.0.2.3:28960 guid=3333\n";

// An empty answer from simApplyStateText means that the script was taken. Otherwise qFatal ends
// the whole run, since the tests count on Ann in slot 3 and Bob in slot 5.
SimState scriptedState()
{
    SimState state = SimState::makeDefault(kPassword);
    const std::string problem = simApplyStateText(state, kScript);
    if (!problem.empty())
        qFatal("%s", problem.c_str());
    return state;
}

// Joins the scripted server to the real program. adjust lets a test set preferences for its
// program, as the one with the unreachable database does.
struct Running : test::RunningProgram {
    explicit Running(const std::function<void(test::MemoryPreferences &)> &adjust = {})
        : RunningProgram(SimConfig{0, {}, false, {}}, scriptedState(), adjust)
    {
    }
};

// Compares whole lines, so a command with another slot or another reason does not count.
bool contains(const std::vector<std::string> &lines, const std::string &line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

} // namespace

class RecordsWindowTest final : public QObject {
    Q_OBJECT
private:
    // Owns the program together with its simulated server. Widget pointers a test holds are good
    // only until this is reset or replaced.
    std::unique_ptr<Running> r;

    MainTabWidget *tabs() { return r->window().tabs(); }
    QWidget *page(MainTab tab) { return tabs()->page(tab); }
    void show(MainTab tab) { tabs()->setCurrentIndex(tabs()->indexOf(page(tab))); }
    QTableView *playersTable()
    {
        return page(MainTab::Players)->findChild<QTableView *>(QStringLiteral("playersTable"));
    }
    QPushButton *playersButton(const char *name)
    {
        return page(MainTab::Players)->findChild<QPushButton *>(QString::fromLatin1(name));
    }
    // Gives null as long as no sheet has been made, so a first use must test the pointer before
    // asking whether it is visible.
    PlayerActionSheet *sheet()
    {
        return r->window().findChild<PlayerActionSheet *>(QStringLiteral("playerActionSheet"));
    }
    RecordsView *recordsView() { return page(MainTab::Records)->findChild<RecordsView *>(); }
    // A snapshot of the server's transcript at this moment; waiting for a later command means
    // calling it again.
    std::vector<std::string> transcript() { return r->sim.server().transcriptLines(); }

    // Logs in, opens the Players page and selects the row of the named player. It relies on the
    // scripted pair of players. A failed check returns from here only, and the caller runs on.
    void connectAndSelect(const QString &name)
    {
        r->program->connectionArea().hostField()->setText(QStringLiteral("127.0.0.1"));
        r->program->connectionArea().portField()->setText(QString::number(r->sim.port()));
        r->program->connectionArea().passwordLineEdit()->setText(QString::fromUtf8(kPassword));
        r->program->connectionArea().connectButton()->click();
        QVERIFY(r->program->server().isConnected());
        show(MainTab::Players);
        QTableView *table = playersTable();
        // The list may arrive after the page is shown, so the search waits until both scripted
        // players are in it.
        QTRY_VERIFY(table->model()->rowCount() == 2);
        // Looks through every cell for the exact name, so the order of the columns does not
        // matter. The check after the loop fails if no row matched.
        for (int row = 0; row < table->model()->rowCount(); ++row)
            for (int column = 0; column < table->model()->columnCount(); ++column)
                if (table->model()->index(row, column).data().toString() == name)
                    table->selectRow(row);
        QCOMPARE(table->selectionModel()->selectedRows().size(), 1);
    }
    // Presses the button, fills the sheet and confirms it.
    void actThroughSheet(const char *button, const QString &reason, std::int64_t atLeastSeconds = 0)
    {
        playersButton(button)->click();
        // The sheet may come up after click() has returned, so it is waited for.
        QTRY_VERIFY(sheet() && sheet()->isVisible());
        // Window modal keeps the block to the sheet's own window, where an application modal sheet
        // would block every window of the program.
        QCOMPARE(sheet()->windowModality(), Qt::WindowModal);
        sheet()->reasonBox()->setEditText(reason);
        if (atLeastSeconds > 0) {
            QComboBox *durations = sheet()->durationBox();
            // Takes the first entry that is long enough. Asked for 3600, it passes over one of 300
            // seconds and stops at the first with 3600 or more.
            for (int i = 0; i < durations->count(); ++i)
                if (durations->itemData(i).toLongLong() >= atLeastSeconds) {
                    durations->setCurrentIndex(i);
                    break;
                }
            // A sheet without a duration counts as 0 and fails here, as does a list whose entries
            // are all too short.
            QVERIFY(sheet()->banSeconds().value_or(0) >= atLeastSeconds);
        }
        // The picture has to be taken before the confirmation, which hides the sheet.
        grabIfAsked(sheet(), "reason-sheet.png");
        sheet()->confirmButton()->click();
        QTRY_VERIFY(!sheet()->isVisible());
    }
    // Kick goes out with the reason right after the slot is read again.
    void kickBobThroughSheet(const char *reason)
    {
        connectAndSelect(QStringLiteral("Bob"));
        // Counted after the login, so lines[before] is the first command the button caused. If 7
        // lines were there, lines[7] must be the slot check and lines[8] the kick.
        const std::size_t before = transcript().size();
        actThroughSheet("kickPlayer", QString::fromUtf8(reason));
        const auto lines = transcript();
        // Guards the two index reads below. More lines may follow, such as a refresh after the
        // kick.
        QVERIFY(lines.size() >= before + 2);
        QCOMPARE(QString::fromStdString(lines[before]), QStringLiteral("teamstatus"));
        QCOMPARE(lines[before + 1], "clientkick 5 \"" + std::string(reason) + "\"");
        QVERIFY(r->alerts.shown.empty());
    }
    static void grabIfAsked(QWidget *widget, const char *file)
    {
        // Without the variable nothing is written, so an ordinary run leaves no pictures behind.
        if (const QByteArray folder = qgetenv("VANTORELIX_GRAB_DIR"); !folder.isEmpty())
            widget->grab().save(QString::fromUtf8(folder + "/" + file));
    }

private slots:
    void init()
    {
        r = std::make_unique<Running>();
        // Checked first, because a simulator that did not start would otherwise show up only as a
        // failed login later on.
        QVERIFY2(r->sim.ok(), r->sim.error().c_str());
        QVERIFY(QTest::qWaitForWindowExposed(&r->window()));
    }
    void cleanup() { r.reset(); }

    void theRecordsTabSitsBeforeTheConsoleAndItsFileInTheDataFolder()
    {
        QTRY_VERIFY(std::filesystem::exists(r->paths.dataFolder() / "Records.sqlite"));
        QVERIFY(recordsView());
        const auto shown = tabs()->tabs();
        // The tabs are searched in the order they are shown, so the entry after Records is its
        // right-hand neighbour.
        const auto records = std::find(shown.begin(), shown.end(), MainTab::Records);
        QVERIFY(records != shown.end());
        QCOMPARE(*(records + 1), MainTab::Console);
        QVERIFY(r->alerts.shown.empty());
    }

    // Tab goes on from every table of the page that has rows to move
    // through, on each of its pages.
    void tabLeavesEveryTable()
    {
        // The kick gives the actions table its row, and the search for Bob below fills the players
        // table. These are the two tables the size check counts on.
        kickBobThroughSheet("Tab test");
        // Qt gives keyboard focus only within the active window, so hasFocus() would stay false
        // without this.
        r->window().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&r->window()));
        show(MainTab::Records);
        QTRY_COMPARE(recordsView()->actionsTable()->model()->rowCount(), 1);
        QTest::keyClicks(recordsView()->searchField(), QStringLiteral("Bob"));
        QTRY_VERIFY(recordsView()->playersTable()->model()->rowCount() > 0);
        auto *pages = recordsView()->findChild<QTabWidget *>();
        QVERIFY(pages);
        // Empty tables are left out: with no cell to move to, leaving them on Tab would prove
        // nothing.
        QList<QTableView *> tables;
        for (QTableView *table : recordsView()->findChildren<QTableView *>())
            if (table->model()->rowCount() > 0)
                tables << table;
        QVERIFY(tables.size() >= 2);
        for (QTableView *table : tables) {
            // A table on a hidden page cannot take the focus, so the page that contains it is
            // brought to the front first.
            for (int i = 0; i < pages->count(); ++i)
                if (pages->widget(i)->isAncestorOf(table))
                    pages->setCurrentIndex(i);
            table->setFocus(Qt::OtherFocusReason);
            QVERIFY2(table->hasFocus(), qPrintable(table->objectName()));
            QTest::keyClick(table, Qt::Key_Tab);
            // A table that uses Tab to step from cell to cell would still have the focus here.
            QVERIFY2(!table->hasFocus(), qPrintable(table->objectName()));
        }
    }

    void aKickAsksForAReasonSendsItCheckedAndIsLogged()
    {
        kickBobThroughSheet("spamming the chat");
        // A failed check inside the helper ends only the helper, so the test has to stop by
        // itself.
        if (QTest::currentTestFailed())
            return;

        show(MainTab::Records);
        QTableView *actions = recordsView()->actionsTable();
        // The log entry is written on the records thread, so the row can turn up a little after
        // the kick has gone out.
        QTRY_COMPARE(actions->model()->rowCount(), 1);
        QStringList row;
        for (int column = 0; column < actions->model()->columnCount(); ++column)
            row << actions->model()->index(0, column).data().toString();
        QVERIFY2(row.contains(QStringLiteral("kick")), qPrintable(row.join(u'|')));
        QVERIFY2(row.contains(QStringLiteral("Bob")), qPrintable(row.join(u'|')));
        QVERIFY2(row.contains(QStringLiteral("spamming the chat")), qPrintable(row.join(u'|')));
        r->window().resize(1100, 700);
        recordsView()->findChild<QTabWidget *>()->setCurrentIndex(2);
        grabIfAsked(&r->window(), "records-tab.png");

        // The reason is offered first the next time.
        show(MainTab::Players);
        // No row is picked again: the sheet takes the player still selected from the kick, which
        // the prompt confirms.
        playersButton("banPlayer")->click();
        QTRY_VERIFY(sheet()->isVisible());
        QCOMPARE(sheet()->reasonBox()->itemText(0), QStringLiteral("spamming the chat"));
        // The sheet names the player it is for.
        QVERIFY2(sheet()->promptLabel()->text().startsWith(QStringLiteral("Ban Bob.")),
                 qPrintable(sheet()->promptLabel()->text()));
        // Closes the sheet without confirming, so no ban goes out.
        sheet()->reject();
    }

    // Records that cannot be opened are reported once; the page says since
    // when and why, and the kick still goes out, checked, with its reason.
    void withoutRecordsTheSheetStillKicks()
    {
        // The program from init() goes first, so that two are never alive at the same time.
        r.reset();
        // Points the records at a database port where none is expected to listen. The short
        // connect_timeout keeps the failure from taking long.
        r = std::make_unique<Running>([](test::MemoryPreferences &prefs) {
            prefs.setString(RecordsOpener::kEngineKey, "postgresql");
            prefs.setString(RecordsOpener::kConnectionKey, "host=127.0.0.1 port=1 dbname=none connect_timeout=1");
        });
        QVERIFY(QTest::qWaitForWindowExposed(&r->window()));
        QTRY_COMPARE(r->alerts.shown.size(), std::size_t(1));
        QCOMPARE(QString::fromStdString(r->alerts.shown[0].title), QStringLiteral("Records Unavailable"));
        QTRY_VERIFY2(recordsView()->statusLabel()->text().startsWith(QStringLiteral("Records unavailable since ")),
                     qPrintable(recordsView()->statusLabel()->text()));
        // The outage has been reported by now, and the kick helper ends by demanding that no alert
        // was shown.
        r->alerts.shown.clear();

        kickBobThroughSheet("afk");
    }

    // Another program holds the records file: the refreshes wait on the
    // records thread, the window goes on, the page and one alert say why,
    // and once the file is free what was seen is written.
    void aLockedRecordsFileNeverHoldsTheWindow()
    {
        const auto file = r->paths.dataFolder() / "Records.sqlite";
        // The program must have made its file first. SQLite creates a missing file on opening, so
        // the holder could otherwise be the one to make it.
        QTRY_VERIFY(std::filesystem::exists(file));
        QProcess holder;
        // The holder's path comes in as a macro, which must be a string literal for QStringLiteral
        // to take it.
        holder.start(QStringLiteral(RECORDS_FILE_HOLDER), {QString::fromStdString(file.string())});
        // The holder prints its word only after BEGIN EXCLUSIVE has succeeded, so from here on the
        // lock is really held.
        QVERIFY(holder.waitForReadyRead(10000));
        QCOMPARE(holder.readLine().trimmed(), QByteArray("locked"));

        connectAndSelect(QStringLiteral("Bob"));
        // The main loop's longest pause while the store waits for the lock.
        QElapsedTimer clock;
        // last is the time of the previous beat and longest the widest gap so far. Beats at 100,
        // 105 and 131 ms leave longest at 26.
        qint64 last = 0, longest = 0;
        QTimer beat;
        QObject::connect(&beat, &QTimer::timeout, &beat, [&] {
            longest = std::max(longest, clock.elapsed() - last);
            last = clock.elapsed();
        });
        // Started before the timer, so the first gap is measured from zero.
        clock.start();
        beat.start(5);
        for (int i = 0; i < 3; ++i) {
            playersButton("refreshPlayers")->click();
            // qWait runs the event loop, so the beats go on while the refreshes are handled. A
            // plain sleep would itself be the longest pause.
            QTest::qWait(200);
        }
        QLabel *status = recordsView()->statusLabel();
        // The generous limit leaves room for the store's own wait for the lock before it reports
        // the failure.
        QTRY_VERIFY_WITH_TIMEOUT(status->text().startsWith(QStringLiteral("Records unavailable since ")), 15000);
        beat.stop();
        QVERIFY2(status->text().contains(QStringLiteral("database is locked")), qPrintable(status->text()));
        QVERIFY(r->window().statusBar()->currentMessage().startsWith(QStringLiteral("Records unavailable since ")));
        qInfo("longest pause of the main loop: %lld ms", longest);
        // The gap includes the timer's own 5 ms, so 50 leaves about 45 ms for any single piece of
        // work in the main loop.
        QVERIFY2(longest < 50, qPrintable(QStringLiteral("the window stalled %1 ms").arg(longest)));
        // Three refreshes met the lock, yet the outage is announced once.
        QCOMPARE(r->alerts.shown.size(), std::size_t(1));
        QCOMPARE(QString::fromStdString(r->alerts.shown[0].title), QStringLiteral("Records Unavailable"));

        // The end of its input ends the holder's read loop; it rolls back and closes the file.
        // Waiting for its exit makes sure that the lock is gone.
        holder.closeWriteChannel();
        QVERIFY(holder.waitForFinished(10000));
        QTRY_VERIFY_WITH_TIMEOUT(status->text().startsWith(QStringLiteral("Records available again since ")),
                                 15000);
        QVERIFY(r->window().statusBar()->currentMessage().startsWith(QStringLiteral("Records available again since ")));
        show(MainTab::Records);
        // Ann was listed only while the file was locked, so finding her shows that what was held
        // back has been written.
        QTest::keyClicks(recordsView()->searchField(), QStringLiteral("Ann"));
        QTest::keyClick(recordsView()->searchField(), Qt::Key_Return);
        QTRY_COMPARE(recordsView()->playersTable()->model()->rowCount(), 1);
        QCOMPARE(r->alerts.shown.size(), std::size_t(1));
    }

    // The Actions page says how many of how many it shows and reads the
    // rest on demand, through the records thread.
    void theActionsPageCountsAndShowsMore()
    {
        const auto file = r->paths.dataFolder() / "Records.sqlite";
        QTRY_VERIFY(std::filesystem::exists(file));
        // A second connection to the same file, beside the program's own, fills the table without
        // sending 1200 kicks.
        auto opened = SociRecordsStore::openSQLite(file);
        QVERIFY2(opened.store, opened.error.c_str());
        // The recursive query starts at 1 and adds one while i is below 1200, so the last row is
        // 1200 and exactly 1200 actions go in, with their number as the time.
        QVERIFY(opened.store
                    ->executeStatement("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1200) "
                                       "INSERT INTO actions (at, login, server, what, guid, name, reason, duration, "
                                       "result) SELECT i, 'ann', 's:1', 'kick', 'g', 'P', '', 0, 'ok' FROM n")
                    .ok);
        show(MainTab::Records);
        RecordsView *view = recordsView();
        view->findChild<QTabWidget *>(QStringLiteral("recordsPages"))->setCurrentIndex(2);
        // The label writes its numbers in the user's format, such as 1,000 or 1.000, so the
        // expected text is built with the same default locale.
        const QLocale locale;
        QTRY_COMPARE(view->actionsCountLabel()->text(),
                     QStringLiteral("%1 of %2 shown").arg(locale.toString(1000), locale.toString(1200)));
        // The first reading stops at 1000 rows although the count already knows all 1200.
        QCOMPARE(view->actionsTable()->model()->rowCount(), 1000);
        QVERIFY(view->moreActionsButton()->isVisible());
        QTest::mouseClick(view->moreActionsButton(), Qt::LeftButton);
        // The click brings in the remaining 200. With nothing left to read, the button has to
        // disappear.
        QTRY_COMPARE(view->actionsTable()->model()->rowCount(), 1200);
        QCOMPARE(view->actionsCountLabel()->text(),
                 QStringLiteral("%1 of %2 shown").arg(locale.toString(1200), locale.toString(1200)));
        QVERIFY(!view->moreActionsButton()->isVisible());
    }

    // Lift asks first, on the window; with the records file held by another
    // program the lift waits with the other changes, the list no longer has
    // the ban, and the lift is written once the file is free.
    void aLiftWhileTheRecordsAreAwayIsAskedAndWrittenOnceBack()
    {
        const auto file = r->paths.dataFolder() / "Records.sqlite";
        QTRY_VERIFY(std::filesystem::exists(file));
        auto opened = SociRecordsStore::openSQLite(file);
        QVERIFY2(opened.store, opened.error.c_str());
        const RecordTime now = QDateTime::currentSecsSinceEpoch();
        // The name and GUID given here are the ones the question before the lift has to show.
        ConsoleBan ban{0, "192.0.2.9:28960", "3333", "Ann", "wallhack", "dan", now - 60, {}, {}, {}};
        QVERIFY(opened.store->addBan(ban).ok);
        show(MainTab::Records);
        RecordsView *view = recordsView();
        view->findChild<QTabWidget *>(QStringLiteral("recordsPages"))->setCurrentIndex(1);
        QTableView *bans = view->bansTable();
        // The ban must be on the page before the holder takes the lock, so that there is a row to
        // select and lift.
        QTRY_COMPARE(bans->model()->rowCount(), 1);

        QProcess holder;
        holder.start(QStringLiteral(RECORDS_FILE_HOLDER), {QString::fromStdString(file.string())});
        QVERIFY(holder.waitForReadyRead(10000));
        QCOMPARE(holder.readLine().trimmed(), QByteArray("locked"));

        bans->selectRow(0);
        // The answer has to be in place before the click, because the question is asked and
        // answered within it: the next check already finds it in shown.
        r->alerts.answers = {true};
        QTest::mouseClick(view->liftButton(), Qt::LeftButton);
        // Checked straight after the click, so this one alert is the question. The report of the
        // outage comes later, as the second.
        QCOMPARE(r->alerts.shown.size(), std::size_t(1));
        QCOMPARE(QString::fromStdString(r->alerts.shown[0].title), QString::fromLatin1(ConsoleBanKeeper::kLiftTitle));
        QVERIFY(r->alerts.shown[0].text.find("Ann (GUID 3333)") != std::string::npos);
        QVERIFY(r->alerts.shown[0].text.find("stays on the server") != std::string::npos);

        QLabel *status = view->statusLabel();
        QTRY_VERIFY_WITH_TIMEOUT(status->text().startsWith(QStringLiteral("Records unavailable since ")), 15000);
        // The list drops the ban while the lift still waits, since the holder keeps the file from
        // being written.
        QTRY_COMPARE(bans->model()->rowCount(), 0);
        QVERIFY2(status->text().contains(QStringLiteral("1 change(s) wait to be written")), qPrintable(status->text()));
        QTRY_COMPARE(r->alerts.shown.size(), std::size_t(2));
        QCOMPARE(QString::fromStdString(r->alerts.shown[1].title), QStringLiteral("Records Unavailable"));
        QVERIFY(opened.store->actions({}).empty());

        holder.closeWriteChannel();
        QVERIFY(holder.waitForFinished(10000));
        QTRY_VERIFY_WITH_TIMEOUT(status->text().startsWith(QStringLiteral("Records available again since ")),
                                 15000);
        // Read through the test's own connection, so this shows what is in the file and not just
        // what the page displays.
        QVERIFY(opened.store->activeBans({}, QDateTime::currentSecsSinceEpoch()).empty());
        const auto actions = opened.store->actions({});
        // An empty list can also come from a failed read, so the message carries the store's last
        // error.
        QVERIFY2(!actions.empty(), opened.store->lastResult().error.c_str());
        QCOMPARE(QString::fromStdString(actions.front().what), QStringLiteral("lift"));
        // The question and the outage make two; neither the return of the file nor the late write
        // adds an alert.
        QCOMPARE(r->alerts.shown.size(), std::size_t(2));
    }

    void aTempBanBeyondTheServersOwnKicksThePlayerAgainWhenHeRejoins()
    {
        connectAndSelect(QStringLiteral("Ann"));
        // An hour goes well beyond the script's sv_kickBanTime of 300, so the console has to keep
        // the ban itself once the server's own has run out.
        actThroughSheet("tempBanPlayer", QStringLiteral("wallhack"), 3600);
        QTRY_VERIFY(contains(transcript(), "tempbanclient 3 \"wallhack\""));

        // Ann is back in her slot: the next refresh finds her and the console's
        // ban sends her off again with its reason.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                // The macro runs this lambda again until it gives true. A miss presses refresh,
                // and the kick that follows is seen on a later round.
                if (contains(transcript(), "clientkick 3 \"wallhack\""))
                    return true;
                playersButton("refreshPlayers")->click();
                return false;
            }(),
            10000);
        QVERIFY(r->alerts.shown.empty());

        show(MainTab::Records);
        // Sending Ann off again must not add a second ban to the list.
        QTRY_COMPARE(recordsView()->bansTable()->model()->rowCount(), 1);
        recordsView()->findChild<QTabWidget *>()->setCurrentIndex(1);
        grabIfAsked(&r->window(), "records-bans.png");
    }
};

// Each test builds its own program within the one QApplication that this main() creates.
QTEST_MAIN(RecordsWindowTest)
#include "RecordsWindowTest.moc"
