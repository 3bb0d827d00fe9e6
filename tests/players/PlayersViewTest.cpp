/*
 * Runs the Players page as a real Qt widget with the controller, the commands and the exporter
 * behind it, and only the server, alerts, clock and preferences faked. Tests click buttons and
 * select rows on screen, then check the commands sent, the preferences or the saved file. The view
 * is also the table that the controller fills and the commands read, so screen order decides the
 * order of commands and of exported rows.
 */
#include "players/view/PlayersView.h"

#include "fakes/FakeAlerts.h"
#include "fakes/ManualScheduler.h"
#include "fakes/MemoryPreferences.h"
#include "fakes/TempPaths.h"
#include "players/PlayerCommands.h"
#include "players/PlayerListController.h"
#include "platform/FileWriter.h"
#include "players/PlayerListExport.h"
#include "players/view/PlayerSendMessage.h"
#include "PlayersFakes.h"
#include "QtTestEnvironment.h"

#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

namespace vx {
namespace {

using Strings = std::vector<std::string>;

class PlayersViewTest : public ::testing::Test {
protected:
    PlayersViewTest()
    {
        // Four rows arrive, but democlient is not listed, so the table shows three. The scores
        // 100, 9 and 10 sort differently as text and as numbers, and Cleo's port is sent as a
        // negative number.
        sender.replyFor["teamstatus"] = {
            RConResultSuccess,
            "map: mp_cracked\n"
            "num score ping guid       name            team lastmsg address               qport  rate\n"
            "--- ----- ---- ---------- --------------- ---- ------- --------------------- ------ -----\n"
            "  0     0    0      0 democlient              0       0 unknown                 1773  5000\n"
            "  2   100   40 111111 Ann                     1       0 192.0.2.1:28960        11111 25000\n"
            "  9     9   60 222222 Bob                     2       0 192.0.2.2:28960        22222 25000\n"
            " 10    10   50 333333 Cleo                    2       0 192.0.2.3:-3072        33333 25000\n"
            "\n"};
        // Done in the constructor body, once every member exists: list, commands and exporter are
        // built from the view and only then handed to it.
        view.attach(list, commands, exporter);
        view.resize(900, 500);
        view.show();
    }

    QPushButton *button(const char *name) { return view.findChild<QPushButton *>(QString::fromLatin1(name)); }
    // Row numbers here are positions on screen after sorting, not positions in the server's reply.
    // The old selection is dropped first.
    void selectProxyRows(std::initializer_list<int> rows)
    {
        view.tableView()->clearSelection();
        for (int r : rows)
            view.tableView()->selectionModel()->select(view.tableView()->model()->index(r, 0),
                                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    std::string column(int c, int row)
    {
        return view.tableView()->model()->index(row, c).data().toString().toStdString();
    }

    test::FakeServer sender;
    test::FakeAlerts alerts;
    test::ManualScheduler scheduler;
    test::MemoryPreferences prefs;
    PlayersView view;
    PlayerListController list{sender, view, scheduler, prefs, [] { return true; }};
    PlayerCommands commands{sender, view, alerts, list};
    AtomicFileWriter writer;
    PlayerListExport exporter{view, writer, alerts, [] { return std::string("1/2/25, 3:04 PM"); }};
};

TEST_F(PlayersViewTest, ClearedListLeavesNothingForKickOrBan)
{
    QTest::mouseClick(button("refreshPlayers"), Qt::LeftButton);
    selectProxyRows({0, 1});
    list.clear();
    EXPECT_EQ(view.tableView()->model()->rowCount(), 0);
    EXPECT_TRUE(view.selectedRows().empty());
    // Forgets the refresh's own "teamstatus", so that whatever is in sent afterwards came from the
    // two buttons.
    sender.sent.clear();
    QTest::mouseClick(button("kickPlayer"), Qt::LeftButton);
    QTest::mouseClick(button("banPlayer"), Qt::LeftButton);
    EXPECT_TRUE(sender.sent.empty());
}

TEST_F(PlayersViewTest, DrivesTheTab)
{
    // Watches the model until the test ends. With Fatal, a row or index change that breaks Qt's
    // model rules aborts the run at the point where it happens.
    QAbstractItemModelTester tester(view.tableView()->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);

    QTest::mouseClick(button("refreshPlayers"), Qt::LeftButton);
    ASSERT_EQ(view.tableView()->model()->rowCount(), 3);
    EXPECT_EQ(view.tableView()->model()->columnCount(), 7);

    // Sorted by score as numbers: 9, 10, 100.
    view.tableView()->sortByColumn(5, Qt::AscendingOrder);
    // As text the order would be 10, 100, 9, that is Cleo, Ann, Bob.
    EXPECT_EQ((Strings{column(1, 0), column(1, 1), column(1, 2)}), (Strings{"Bob", "Cleo", "Ann"}));

    // The selection survives a refresh; commands go out in table order.
    selectProxyRows({0, 2});
    // Screen rows 0 and 2 are Bob and Ann. The refresh delivers the rows in the server's order,
    // Ann first, so both the sort and the selection have to survive for the kicks to go out as 9,
    // then 2.
    QTest::mouseClick(button("refreshPlayers"), Qt::LeftButton);
    sender.sent.clear();
    QTest::mouseClick(button("kickPlayer"), Qt::LeftButton);
    EXPECT_EQ(sender.sent, (Strings{"clientkick 9", "clientkick 2"}));

    // The message sheet: Send only with text; Cancel sends nothing and empties the field.
    sender.sent.clear();
    PlayerSendMessage *sheet = view.messageSheet();
    QTest::mouseClick(button("messagePlayer"), Qt::LeftButton);
    ASSERT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    EXPECT_FALSE(sheet->sendButton()->isEnabled());
    // Text is typed before Cancel so that the reopened sheet can show that the field was emptied,
    // not merely never filled.
    QTest::keyClicks(sheet->messageTextField(), QStringLiteral("not this"));
    QTest::mouseClick(sheet->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Cancel), Qt::LeftButton);
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_TRUE(sender.sent.empty());

    QTest::mouseClick(button("messagePlayer"), Qt::LeftButton);
    EXPECT_TRUE(sheet->messageTextField()->text().isEmpty());
    QTest::keyClicks(sheet->messageTextField(), QStringLiteral("meet at the flag"));
    ASSERT_TRUE(sheet->sendButton()->isEnabled());
    QTest::mouseClick(sheet->sendButton(), Qt::LeftButton);
    // Each selected player gets a separate tell, in screen order, with the text in quotes.
    EXPECT_EQ(sender.sent, (Strings{"tell 9 \"meet at the flag\"", "tell 2 \"meet at the flag\""}));

    // The auto-refresh controls write the preferences and start the timer.
    view.findChild<QSpinBox *>(QStringLiteral("autoUpdatePlayersTime"))->setValue(12);
    view.findChild<QCheckBox *>(QStringLiteral("autoUpdatePlayers"))->setChecked(true);
    EXPECT_EQ(prefs.intValue("autoUpdatePlayersTime"), 12);
    EXPECT_TRUE(prefs.boolValue("autoUpdatePlayers"));
    EXPECT_TRUE(list.isAutoUpdateTimerRunning());

    // Save list… writes the rows in table order, in the layout of the extension.
    test::TempDir dir;
    // The click returns while the dialog is still open, which is why the test can find it by name
    // and fill it in.
    QTest::mouseClick(button("savePlayerList"), Qt::LeftButton);
    auto *dialog = view.findChild<QFileDialog *>(QStringLiteral("savePlayerListDialog"));
    ASSERT_NE(dialog, nullptr);
    const auto path = dir.path() / "players.csv";
    dialog->selectFile(QString::fromStdString(path.string()));
    // accept() is protected in QFileDialog, so it is called by name through the meta-object. The
    // direct connection runs it before the next line, which already reads the file.
    QMetaObject::invokeMethod(dialog, "accept", Qt::DirectConnection);
    const std::string text = test::readFileText(path);
    // Looks for the heading and the rows as one run of text, which fixes their order as well: 9,
    // 10, 2 is the sort by score. Cleo's port -3072 is saved as 65536 - 3072 = 62464. Text before
    // the heading is not checked.
    EXPECT_NE(text.find("ID,Name,GUID,IP,Team,Score,Ping\n9,Bob,222222,192.0.2.2:28960,2,9,60\n"
                              "10,Cleo,333333,192.0.2.3:62464,2,10,50\n2,Ann"),
              std::string::npos)
        << text;
    EXPECT_TRUE(alerts.shown.empty());
}

} // namespace
} // namespace vx
