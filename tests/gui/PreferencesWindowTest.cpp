/*
 * Runs the whole program against a simulated server and checks that edits in the preferences
 * dialog reach the store, the live window and the next start. Qt Test calls init() and cleanup()
 * around each test, so each begins with a newly built program in r. A test opens the dialog
 * through the window's own action, types or clicks in its fields, then compares r->prefs with the
 * widgets that follow it. restart() swaps r for a second program that receives a few kept keys, so
 * widget pointers taken before it are dead afterwards.
 */
#include "RunningProgram.h"
#include "console/view/ConsoleInputLine.h"
#include "console/view/ConsoleView.h"
#include "app/window/MainTabWidget.h"
#include "connection/CoDServer.h"
#include "players/PlayerListController.h"
#include "preferences/ConsolePreferences.h"
#include "preferences/view/PreferencesDialog.h"
#include "servers/ConnectionController.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>

#include <cmath>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QTest>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

using namespace vx;

namespace {

// adjust is handed the new program's in-memory preferences; restart() uses it to carry values
// over. The password set here is the one the traffic log test types in and then looks for in the
// log.
std::unique_ptr<test::RunningProgram> startProgram(const std::function<void(test::MemoryPreferences &)> &adjust = {})
{
    return std::make_unique<test::RunningProgram>(SimConfig{0, {}, false, {}}, SimState::makeDefault("secret"),
                                                  adjust);
}

} // namespace

class PreferencesWindowTest final : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<test::RunningProgram> r;

    // trigger() has to return with the dialog still open, because the lookup runs after it. Null
    // means that no dialog was made or that it is hidden.
    PreferencesDialog *openPreferences()
    {
        r->window().preferencesAction()->trigger();
        auto *dialog = r->window().findChild<PreferencesDialog *>();
        return dialog && dialog->isVisible() ? dialog : nullptr;
    }
    // The Players page's own controls, which follow the preferences.
    QSpinBox *playersInterval() const
    {
        // The control's object name is the preference key itself, so renaming one without the
        // other makes this lookup return null.
        return r->window().tabs()->page(MainTab::Players)->findChild<QSpinBox *>(
            QString::fromLatin1(PlayerListController::kAutoUpdateTimeKey));
    }
    QCheckBox *playersSwitch() const
    {
        return r->window().tabs()->page(MainTab::Players)->findChild<QCheckBox *>(
            QString::fromLatin1(PlayerListController::kAutoUpdateKey));
    }

    // Closes the window and starts the program again over what it kept.
    void restart()
    {
        // Closing comes first, so that whatever the window stores on its way out is there to be
        // copied. A failed QVERIFY leaves only this helper; the calling test goes on.
        QVERIFY(r->window().close());
        // This refers into the old program, so r must keep owning it until the new one has been
        // built. That is why the result goes into a separate pointer first.
        test::MemoryPreferences &stored = r->prefs;
        auto again = startProgram([&stored](test::MemoryPreferences &prefs) {
            // Just these five keys travel. Anything else starts as in a fresh program, so a value
            // found again after the restart came through one of them.
            for (const char *key : {MainWindow::kGeometryKey, MainWindow::kSplittersKey, MainWindow::kTabKey,
                                    PreferencesDialog::kGeometryKey, PreferencesDialog::kPageKey})
                prefs.setString(key, stored.stringValue(key));
        });
        r = std::move(again);
        QVERIFY(QTest::qWaitForWindowExposed(&r->window()));
    }
    // Looked up at each call, since restart() replaces the window and its splitter.
    QSplitter *recordsSplitter() const
    {
        return r->window().tabs()->page(MainTab::Records)->findChild<QSplitter *>();
    }

private slots:
    void init()
    {
        r = startProgram();
        QVERIFY(QTest::qWaitForWindowExposed(&r->window()));
    }
    void cleanup() { r.reset(); }

    void aFieldRefusesWithItsReasonStoresWhatPassesAndRestoresDefaults()
    {
        PreferencesDialog *dialog = openPreferences();
        QVERIFY(dialog);
        const std::string interval = PlayerListController::kAutoUpdateTimeKey;
        auto *field = qobject_cast<QLineEdit *>(dialog->field(interval));
        QLabel *reason = dialog->reasonLabel(interval);
        QVERIFY(field && reason);
        QCOMPARE(field->text(), QStringLiteral("30"));

        // With the old text selected, the first key replaces "30" instead of extending it. The
        // field then holds 2, below the minimum of 5, so the store and the Players page stay at
        // 30.
        field->selectAll();
        QTest::keyClicks(field, QStringLiteral("2"));
        QVERIFY(!reason->isHidden());
        QCOMPARE(reason->text(), QStringLiteral("A whole number from 5 to 86400."));
        QCOMPARE(r->prefs.intValue(interval), 30);
        QCOMPARE(playersInterval()->value(), 30);

        // The refused "2" is still in the field, so this key makes it "20". That lies within 5 to
        // 86400 and is stored at once, with no button pressed.
        QTest::keyClicks(field, QStringLiteral("0"));
        QVERIFY(reason->isHidden());
        QCOMPARE(field->text(), QStringLiteral("20"));
        QCOMPARE(r->prefs.intValue(interval), 20);
        QCOMPARE(playersInterval()->value(), 20);

        // The switch starts off, so a single click turns it on, and the Players page follows while
        // the dialog is still open.
        qobject_cast<QCheckBox *>(dialog->field(PlayerListController::kAutoUpdateKey))->click();
        QVERIFY(playersSwitch()->isChecked());

        // The web page button shows as soon as there is an address.
        auto *address = qobject_cast<QLineEdit *>(dialog->field(ConnectionController::kWebPageKey));
        QTest::keyClicks(address, QStringLiteral("https://example.org"));
        QVERIFY(r->program->connectionArea().webPageButton()->isVisibleTo(&r->window()));

        // What the program reads only at start says so.
        bool marked = false;
        // The caption is found through its buddy, the field it belongs to, so the check does not
        // depend on where the label sits in the layout.
        for (QLabel *label : dialog->findChildren<QLabel *>())
            marked |= label->buddy() == dialog->field(kMapCommandTimeoutKey) &&
                      label->text().contains(QStringLiteral("(after restart)"));
        QVERIFY(marked);

        // The defaults have to undo every change made above: 20 back to 30, the switch off again
        // and the address gone, in the dialog as well as in the window.
        dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::RestoreDefaults)->click();
        QCOMPARE(field->text(), QStringLiteral("30"));
        QCOMPARE(r->prefs.intValue(interval), 30);
        QCOMPARE(playersInterval()->value(), 30);
        QVERIFY(!playersSwitch()->isChecked());
        QVERIFY(address->text().isEmpty());
        QVERIFY(!r->program->connectionArea().webPageButton()->isVisibleTo(&r->window()));
    }

    void aRefusedTextLeavesNoReasonBehindWhenTheWindowOpensAgain()
    {
        PreferencesDialog *dialog = openPreferences();
        const std::string file = "recordsPostgresPasswordFile";
        auto *field = qobject_cast<QLineEdit *>(dialog->field(file));
        QTest::keyClicks(field, QStringLiteral("pgpass"));
        QVERIFY(!dialog->reasonLabel(file)->isHidden());
        QCOMPARE(r->prefs.stringValue(file), std::string());
        // Closes the dialog with the refused text still in the field; the store never took it.
        dialog->reject();

        // The same dialog object comes back, so the field must be filled again on opening. This
        // also keeps the field pointer from above valid.
        QCOMPARE(openPreferences(), dialog);
        QVERIFY(field->text().isEmpty());
        QVERIFY(dialog->reasonLabel(file)->isHidden());
    }

    void theTrafficLogFollowsItsSwitchFromTheNextExchange()
    {
        // The log is "log.txt" in the working directory, here a folder of our own.
        struct WorkingDirectory {
            // The member's initialiser reads the current folder before this body changes it. The
            // destructor goes back there even when a failed check leaves the test early.
            explicit WorkingDirectory(const std::filesystem::path &to) { std::filesystem::current_path(to); }
            ~WorkingDirectory() { std::filesystem::current_path(before); }
            std::filesystem::path before = std::filesystem::current_path();
        } in(r->paths.dataFolder());
        ::unsetenv("VantorelixLog");
        // Creates the log empty, so that "nothing logged" reads as an empty text from a file that
        // exists.
        std::ofstream("log.txt").flush();

        const auto logText = [] {
            std::ifstream log("log.txt");
            return std::string((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
        };
        r->program->connectionArea().hostField()->setText(QStringLiteral("127.0.0.1"));
        r->program->connectionArea().portField()->setText(QString::number(r->sim.port()));
        r->program->connectionArea().passwordLineEdit()->setText(QStringLiteral("secret"));
        // The connection is checked straight after the click, so the login has to be complete when
        // click() returns. It ran with the switch off, hence the empty log.
        r->program->connectionArea().connectButton()->click();
        QVERIFY(r->program->server().isConnected());
        QCOMPARE(logText(), std::string());

        PreferencesDialog *dialog = openPreferences();
        qobject_cast<QCheckBox *>(dialog->field(kTrafficLogKey))->click();
        dialog->reject();
        r->program->console().input()->setFocus();
        // The qualified call takes the base class's setText, whatever the console's input line
        // declares under that name.
        r->program->console().input()->QLineEdit::setText(QStringLiteral("serverinfo"));
        QTest::keyClick(r->program->console().input(), Qt::Key_Return);
        const std::string text = logText();
        QVERIFY(text.find("serverinfo") != std::string::npos);
        QVERIFY(text.find("secret") == std::string::npos);
    }

    void theWindowsKeepTheirSizeSplittersAndTabsBetweenRuns()
    {
        r->window().resize(1040, 700);
        r->window().tabs()->selectTab(MainTab::Records);
        // The records open on their own thread; until they have, the page's
        // status line takes room from the splitter.
        const auto recordsStatus = [this] {
            return r->window().tabs()->page(MainTab::Records)->findChild<QLabel *>(QStringLiteral("recordsStatus"));
        };
        QVERIFY(recordsStatus());
        QTRY_VERIFY(recordsStatus()->isHidden());
        // Waits until the splitter has been laid out, as the sizes read next are the base for the
        // shift.
        QTRY_VERIFY(recordsSplitter()->sizes().front() > 100);
        QList<int> sizes = recordsSplitter()->sizes();
        // Moves 40 pixels from the last side to the first and keeps the total: 300 and 700 would
        // become 340 and 660.
        sizes.front() += 40;
        sizes.back() -= 40;
        recordsSplitter()->setSizes(sizes);
        PreferencesDialog *dialog = openPreferences();
        dialog->pages()->setCurrentIndex(3);
        const QString page = dialog->pages()->tabText(3);
        dialog->reject();
        // Leaves Messages in front, so the next run starts there and does not show the Records
        // page.
        r->window().tabs()->selectTab(MainTab::Messages);
        // What this run leaves: the page may still have settled its layout
        // (the records' status line) after the sizes were set.
        const QList<int> kept = recordsSplitter()->sizes();
        // sizes.front() - 40 is the width before the shift, so this proves that settling the
        // layout did not undo all of it.
        QVERIFY(kept.front() > sizes.front() - 40);

        restart();
        QCOMPARE(r->window().size(), QSize(1040, 700));
        QCOMPARE(r->window().tabs()->selectedTab(), MainTab::Messages);
        // The earlier dialog went with the old program, so the pointer has to be fetched again.
        dialog = openPreferences();
        QCOMPARE(dialog->pages()->tabText(dialog->pages()->currentIndex()), page);
        dialog->reject();

        // A page not shown in a run keeps its splitter for the next.
        restart();
        r->window().tabs()->selectTab(MainTab::Records);
        QTRY_VERIFY(recordsSplitter()->sizes().front() > 0);
        // The sizes come back as weights: the page around the splitter may
        // differ by a line (the records' status) from run to run, the share
        // of each side does not.
        const auto share = [](const QList<int> &s) { return double(s.front()) / double(s.front() + s.back()); };
        // With 340 of 1000 kept the share is 0.34. A page that gives 333 of 980 still passes at
        // about 0.34, while an unshifted 300 of 1000 is off by 0.04 and fails.
        QTRY_VERIFY2(std::abs(share(recordsSplitter()->sizes()) - share(kept)) < 0.02,
                     qPrintable(QStringLiteral("%1 against %2").arg(share(recordsSplitter()->sizes())).arg(share(kept))));
    }
};

// Supplies main() with a QApplication. The moc include after it is needed because the Q_OBJECT
// class is defined in a .cpp file.
QTEST_MAIN(PreferencesWindowTest)
#include "PreferencesWindowTest.moc"
