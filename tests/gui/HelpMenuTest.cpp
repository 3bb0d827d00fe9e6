/*
 * Checks the Help menu in two settings: inside a running program with a simulated server, for the
 * shortcuts sheet and the about box, and alone on a bare window, for opening documents. The sheet
 * and the box are triggered through their actions and then found among the window's children by
 * object name. The document test passes in its own folders and an opener callback, so it decides
 * which files exist and whether opening succeeds, and starts no viewer.
 */
#include "RunningProgram.h"
#include "app/window/HelpMenu.h"
#include "app/window/HelpTexts.h"
#include "fakes/FileText.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QTableWidget>
#include <QTest>

using namespace vx;

namespace {

// Rows hold their keys as native text, so the wanted sequence is converted the same way; a
// portable spelling such as Ctrl+G would not match on macOS.
bool hasRow(const std::vector<HelpMenu::Shortcut> &rows, const QString &where, const QString &command,
            const QKeySequence &keys)
{
    for (const auto &row : rows)
        if (row.where == where && row.command == command && row.keys == keys.toString(QKeySequence::NativeText))
            return true;
    return false;
}

} // namespace

class HelpMenuTest : public QObject {
    Q_OBJECT

private slots:
    // The sheet lists what the actions carry, menus and controls alike, so
    // a shortcut added anywhere shows without touching Help.
    void theShortcutsSheetListsEveryActionsShortcutAndHelpStaysLast()
    {
        test::RunningProgram r(SimConfig{0, {}, false, {}}, SimState::makeDefault("pw"));
        MainWindow &w = r.window();
        HelpMenu &help = r.program->help();
        // (Quit's standard key has no binding on the offscreen platform.)
        QMenu *server = w.commandMenu(QStringLiteral("&Server"));
        // A submenu shows that the path is joined from its parents with the mnemonic marks
        // dropped: &Server and &More become "Server > More".
        QMenu *sub = server->addMenu(QStringLiteral("&More"));
        sub->addAction(QStringLiteral("&Again"))->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_G));
        // Gathered before the F5 action below exists, so its size is the base for the sheet's row
        // count.
        const auto rows = HelpMenu::gatherShortcuts(w);
        QVERIFY(hasRow(rows, QStringLiteral("Server > More"), QStringLiteral("Again"), QKeySequence(Qt::CTRL | Qt::Key_G)));
        QVERIFY(hasRow(rows, QStringLiteral("Map Rotation"), QStringLiteral("Move Down"),
                       QKeySequence(Qt::CTRL | Qt::Key_Down)));
        // A control's own actions, under the control's name.
        QVERIFY(hasRow(rows, QStringLiteral("Message rotation"), QStringLiteral("Move Up"),
                       QKeySequence(Qt::CTRL | Qt::Key_Up)));

        // A single ampersand marks the mnemonic and a doubled one stands for a real ampersand, so
        // the sheet must show "Refresh & Sort".
        auto *added = new QAction(QStringLiteral("&Refresh && Sort"), &w);
        added->setShortcut(QKeySequence(Qt::Key_F5));
        w.addAction(added);
        help.shortcutsAction()->trigger();
        auto *sheet = w.findChild<QDialog *>(QStringLiteral("shortcutsSheet"));
        QVERIFY(sheet && sheet->isVisible());
        auto *table = sheet->findChild<QTableWidget *>();
        // One row more than gathered before: the sheet collects the shortcuts again when it is
        // opened, and F5 was added in between.
        QCOMPARE(table->rowCount(), int(rows.size()) + 1);
        QVERIFY(!table->findItems(QStringLiteral("Refresh & Sort"), Qt::MatchExactly).isEmpty());
        sheet->reject();

        // A menu made later goes before Help.
        w.commandMenu(QStringLiteral("&Later"));
        QCOMPARE(w.menuBar()->actions().last()->menu(), help.menu());
    }

    void aboutGoesToTheApplicationMenuAndTellsVersionCommitQtAndLicence()
    {
        test::RunningProgram r(SimConfig{0, {}, false, {}}, SimState::makeDefault("pw"));
        HelpMenu &help = r.program->help();
        QCOMPARE(help.aboutAction()->menuRole(), QAction::AboutRole);
        // Only the actions meant for the application menu go there on macOS.
        for (QAction *top : r.window().menuBar()->actions())
            for (QAction *action : top->menu()->actions())
                QVERIFY2(action->isSeparator() || action->menuRole() != QAction::TextHeuristicRole, qPrintable(action->text()));

        help.aboutAction()->trigger();
        auto *box = r.window().findChild<QMessageBox *>(QStringLiteral("aboutSheet"));
        QVERIFY(box && box->isVisible());
        QVERIFY(box->text().contains(QStringLiteral(", built from commit ")));
        QVERIFY(box->text().contains(QStringLiteral(QT_VERSION_STR)));
        QVERIFY(box->text().contains(QStringLiteral("MIT License")));
        box->accept();

        // The Qt built with and the Qt running differ here, 6.4.2 and 6.5.0, so both are told.
        // When they are equal, as in the next check, the bracket is left out, and an empty version
        // or commit reads "unknown".
        const std::string text = aboutText({"1.2.3", "abc1234", "6.4.2", "6.5.0"});
        QVERIFY(text.find("Version 1.2.3, built from commit abc1234 with Qt 6.4.2 (running on Qt 6.5.0).") !=
                std::string::npos);
        QVERIFY(aboutText({"", "", "6.4.2", "6.4.2"}).find("Version unknown, built from commit unknown with Qt 6.4.2.") !=
                std::string::npos);
    }

    void documentsOpenFromTheFirstFolderHoldingThemOrSaySoWhenMissing()
    {
        test::TempDir first, second;
        test::writeFileText(second.path() / "README.md", "read me");
        QMainWindow window;
        test::FakeAlerts alerts;
        std::vector<std::filesystem::path> opened;
        bool opens = true;
        // The folders are searched in this order. The callback records each file it is given and
        // answers with the opens flag, which the test turns off to play a failed opening.
        HelpMenu help(window, alerts, {}, {first.path(), second.path()}, [&](const std::filesystem::path &file) {
            opened.push_back(file);
            return opens;
        });

        help.openDocument("README.md");
        QCOMPARE(opened, std::vector<std::filesystem::path>{second.path() / "README.md"});
        QVERIFY(alerts.shown.empty());

        // Now both folders hold the file and the first one wins. The opener refuses it, which
        // gives the alert for a file that was found but not opened.
        test::writeFileText(first.path() / "README.md", "read me first");
        opens = false;
        help.openDocument("README.md");
        QCOMPARE(opened.back(), first.path() / "README.md");
        QCOMPARE(alerts.titles(), std::vector<std::string>{HelpMenu::kNotOpenedTitle});

        help.openDocument("simulator.md");
        // Still the two earlier openings: a document in neither folder never reaches the opener,
        // and the alert names the searched folder instead.
        QCOMPARE(opened.size(), std::size_t(2));
        QCOMPARE(alerts.shown.back().title, std::string(HelpMenu::kNotFoundTitle));
        QVERIFY(alerts.shown.back().text.find(second.path().string()) != std::string::npos);

        // Every document the menu offers is in the source tree under its installed name.
        const auto source = std::filesystem::path(VANTORELIX_SOURCE_RESOURCES).parent_path();
        for (const HelpDocument &document : helpDocuments())
            QVERIFY2(findHelpDocument(document.fileName, {source, source / "docs"}), document.fileName);
    }
};

int main(int argc, char *argv[])
{
    // Widgets need a QApplication, and it has to exist before the tests create any.
    QApplication app(argc, argv);
    HelpMenuTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "HelpMenuTest.moc"
