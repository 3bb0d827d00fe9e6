// The Records tab page and the reason sheet on the offscreen platform.
#include "records/view/RecordsView.h"
#include "RecordsRig.h"
#include "fakes/FailingFileWriter.h"
#include "fakes/FileText.h"
#include "players/QtTestEnvironment.h"
#include "records/ActionLogExport.h"
#include "records/ConsoleBanKeeper.h"
#include "records/view/PlayerActionSheet.h"

#include <QApplication>
#include <QComboBox>
#include <QLocale>
#include <QTabWidget>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace vx::test {
namespace {

QString cell(QTableView *table, int row, int column)
{
    return table->model()->index(row, column).data().toString();
}

class RecordsViewTest : public ::testing::Test, protected RecordsRig {
protected:
    RecordsViewTest()
    {
        keeper.setStore(store.get());
        store->recordRefresh("192.0.2.1:28960", {{"1111", "^1Bob", "198.51.100.1:28960"}, {"2222", "Ann", "a"}}, 100);
        store->recordRefresh("192.0.2.2:28960", {{"1111", "Robert", "198.51.100.9:28960"}}, 200);
        store->recordAction({0, 150, "ann", "192.0.2.1:28960", "kick", "1111", "Bob", "spam", 0, "ok"});
        store->recordAction({0, 160, "ann", "192.0.2.2:28960", "kick", "2222", "Ann", "afk", 0, "ok"});
    }

    FailingFileWriter writer;
    ConsoleBanKeeper keeper{context()};
    ActionLogExport exporter{writer, alerts, [](RecordTime t) { return std::to_string(t); }};
    RecordsView view;
};

TEST_F(RecordsViewTest, WithoutRecordsThePageSaysSo)
{
    view.attach(nullptr, keeper, exporter, [this] { return now; });
    EXPECT_FALSE(view.statusLabel()->isHidden());
    EXPECT_EQ(view.statusLabel()->text(), QStringLiteral("The console has no records."));
    view.search();
    EXPECT_EQ(view.playersTable()->model()->rowCount(), 0);
}

TEST_F(RecordsViewTest, APlayerIsFoundWithHisAliasesServersAndActions)
{
    view.attach(store.get(), keeper, exporter, [this] { return now; });
    EXPECT_TRUE(view.statusLabel()->isHidden());
    QTest::keyClicks(view.searchField(), QStringLiteral("bob"));
    QTest::keyClick(view.searchField(), Qt::Key_Return);
    QTableView *players = view.playersTable();
    ASSERT_EQ(players->model()->rowCount(), 1);
    EXPECT_EQ(cell(players, 0, 0), QStringLiteral("1111"));
    EXPECT_EQ(cell(players, 0, 1), QStringLiteral("Robert"));
    EXPECT_EQ(cell(players, 0, 2), QStringLiteral("Bob"));
    EXPECT_EQ(cell(players, 0, 3), QStringLiteral("198.51.100.9:28960, 198.51.100.1:28960"));
    EXPECT_EQ(cell(players, 0, 4), QStringLiteral("192.0.2.2:28960, 192.0.2.1:28960"));

    players->selectRow(0);
    ASSERT_EQ(view.playerActionsTable()->model()->rowCount(), 1);
    EXPECT_EQ(cell(view.playerActionsTable(), 0, 6), QStringLiteral("spam"));
}

// Lift asks first, naming the player and saying the server's own ban stays;
// after it the next ban is selected and the focus stays on the button.
TEST_F(RecordsViewTest, ABanIsListedAndLiftedAfterAQuestion)
{
    ConsoleBan ban{0, "192.0.2.1:28960", "1111", "Bob", "camping", "dan", 500, 5000, {}, {}};
    ConsoleBan other{0, "192.0.2.1:28960", "2222", "Ann", "afk", "dan", 600, {}, {}, {}};
    ASSERT_TRUE(store->addBan(ban).ok);
    ASSERT_TRUE(store->addBan(other).ok);
    view.attach(store.get(), keeper, exporter, [this] { return now; });
    view.show();
    QApplication::setActiveWindow(&view);
    QTableView *bans = view.bansTable();
    view.findChild<QTabWidget *>(QStringLiteral("recordsPages"))->setCurrentIndex(1);
    ASSERT_EQ(bans->model()->rowCount(), 2);
    EXPECT_EQ(cell(bans, 0, 3), QStringLiteral("camping"));
    EXPECT_EQ(cell(bans, 0, 5), QStringLiteral("dan"));
    EXPECT_FALSE(view.liftButton()->isEnabled());

    bans->selectRow(0);
    ASSERT_TRUE(view.liftButton()->isEnabled());
    view.liftButton()->setFocus();
    alerts.answers = {false};
    QTest::mouseClick(view.liftButton(), Qt::LeftButton);
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_EQ(alerts.shown[0].title, ConsoleBanKeeper::kLiftTitle);
    EXPECT_NE(alerts.shown[0].text.find("Bob (GUID 1111)"), std::string::npos) << alerts.shown[0].text;
    EXPECT_NE(alerts.shown[0].text.find("stays on the server"), std::string::npos) << alerts.shown[0].text;
    EXPECT_EQ(bans->model()->rowCount(), 2);

    alerts.answers = {true};
    QTest::mouseClick(view.liftButton(), Qt::LeftButton);
    ASSERT_EQ(bans->model()->rowCount(), 1);
    EXPECT_EQ(store->activeBans({}, now).size(), 1u);
    EXPECT_EQ(store->actions({}).at(0).what, "lift");
    EXPECT_TRUE(view.liftButton()->isEnabled());
    EXPECT_TRUE(bans->selectionModel()->isRowSelected(0, {}));
    EXPECT_EQ(QApplication::focusWidget(), view.liftButton());
}

// A 1,000-character name leaves the other columns on screen: it is cut
// short and whole in its tooltip.
TEST_F(RecordsViewTest, ALongNameKeepsTheOtherColumnsReadable)
{
    const std::string longName(1000, 'W');
    store->recordRefresh("192.0.2.1:28960", {{"3333", longName, "198.51.100.3:28960"}}, 300);
    view.attach(store.get(), keeper, exporter, [this] { return now; });
    view.resize(1600, 800);
    view.show();
    view.searchField()->setText(QStringLiteral("3333"));
    view.search();
    QTableView *players = view.playersTable();
    ASSERT_EQ(players->model()->rowCount(), 1);
    EXPECT_EQ(players->model()->index(0, 1).data(Qt::ToolTipRole).toString(), QString::fromStdString(longName));
    int total = 0;
    for (int column = 0; column < players->model()->columnCount(); ++column) {
        const int width = players->columnWidth(column);
        const QString heading = players->model()->headerData(column, Qt::Horizontal).toString();
        EXPECT_GE(width, players->fontMetrics().horizontalAdvance(heading)) << heading.toStdString();
        total += column + 1 < players->model()->columnCount() ? width : 0;
    }
    EXPECT_LT(total, 1600);
    EXPECT_GE(players->columnWidth(0), players->fontMetrics().horizontalAdvance(QStringLiteral("3333")));
}

// The page shows the newest thousand with the whole count, loads the next
// on demand, and the export holds every action of the filter.
TEST_F(RecordsViewTest, TheActionsPageLoadsMoreAndTheExportWritesEveryRow)
{
    ASSERT_TRUE(store->executeStatement("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2498) "
                                        "INSERT INTO actions (at, login, server, what, guid, name, reason, duration, "
                                        "result) SELECT 1000 + i, 'ann', 's:1', 'kick', 'g', 'P', '', 0, 'ok' FROM n")
                    .ok);
    view.attach(store.get(), keeper, exporter, [this] { return now; });
    const QLocale locale;
    EXPECT_EQ(view.actionsTable()->model()->rowCount(), 1000);
    EXPECT_EQ(view.actionsCountLabel()->text(),
              QStringLiteral("%1 of %2 shown").arg(locale.toString(1000), locale.toString(2500)));
    EXPECT_FALSE(view.moreActionsButton()->isHidden());
    QTest::mouseClick(view.moreActionsButton(), Qt::LeftButton);
    QTest::mouseClick(view.moreActionsButton(), Qt::LeftButton);
    EXPECT_EQ(view.actionsTable()->model()->rowCount(), 2500);
    EXPECT_EQ(view.shownActions().back().at, 150); // the oldest
    EXPECT_TRUE(view.moreActionsButton()->isHidden());

    view.reloadActions();
    EXPECT_EQ(view.actionsTable()->model()->rowCount(), 1000);
    writer.failing = false;
    view.saveActions(dir.path() / "actions.csv");
    const std::string csv = readFileText(dir.path() / "actions.csv");
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 2501); // the heading and every action
}

TEST_F(RecordsViewTest, ABanThatRanOutIsLiftedWhenTheListIsShown)
{
    ConsoleBan ban{0, "192.0.2.1:28960", "2222", "Ann", "afk", "dan", 500, 900, {}, {}};
    ASSERT_TRUE(store->addBan(ban).ok);
    view.attach(store.get(), keeper, exporter, [this] { return now; });
    EXPECT_EQ(view.bansTable()->model()->rowCount(), 0);
    EXPECT_EQ(store->actions({}).at(0).what, "expire");
}

TEST_F(RecordsViewTest, TheActionsLogIsFilteredByServer)
{
    view.attach(store.get(), keeper, exporter, [this] { return now; });
    EXPECT_EQ(view.actionsTable()->model()->rowCount(), 2);
    view.serverFilter()->setText(QStringLiteral("192.0.2.2:28960"));
    view.reloadActions();
    ASSERT_EQ(view.actionsTable()->model()->rowCount(), 1);
    EXPECT_EQ(cell(view.actionsTable(), 0, 5), QStringLiteral("Ann"));
    EXPECT_EQ(view.shownActions().size(), 1u);
}

TEST(PlayerActionSheetTest, ReturnConfirmsEscapeCancelsAndATemporaryBanNeedsALength)
{
    PlayerActionSheet sheet;
    sheet.prepare(PlayerActionKind::TempBan, {"Cheating", "Spawn camping"});
    sheet.show();
    EXPECT_EQ(sheet.reasonBox()->count(), 2);
    EXPECT_EQ(sheet.reason(), "");
    EXPECT_EQ(sheet.banSeconds(), std::optional<std::int64_t>(3600));

    sheet.durationBox()->setCurrentIndex(sheet.durationBox()->count() - 1); // Other
    EXPECT_FALSE(sheet.confirmButton()->isEnabled());
    sheet.durationField()->setText(QStringLiteral("2 days"));
    EXPECT_TRUE(sheet.confirmButton()->isEnabled());
    EXPECT_EQ(sheet.banSeconds(), std::optional<std::int64_t>(2 * 86400));
    sheet.reasonBox()->setEditText(QStringLiteral("  team killing "));
    EXPECT_EQ(sheet.reason(), "team killing");
    QTest::keyClick(sheet.reasonBox(), Qt::Key_Return);
    EXPECT_EQ(sheet.result(), QDialog::Accepted);

    sheet.prepare(PlayerActionKind::Kick, {}, {"Bob"});
    EXPECT_TRUE(sheet.promptLabel()->text().startsWith(QStringLiteral("Kick Bob.")));
    sheet.show();
    EXPECT_TRUE(sheet.durationBox()->isHidden());
    EXPECT_FALSE(sheet.banSeconds());
    EXPECT_TRUE(sheet.confirmButton()->isEnabled());
    QTest::keyClick(&sheet, Qt::Key_Escape);
    EXPECT_EQ(sheet.result(), QDialog::Rejected);
}

} // namespace
} // namespace vx::test
