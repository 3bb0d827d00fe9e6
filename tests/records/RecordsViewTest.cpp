// The Records tab page and the reason sheet on the offscreen platform.
#include "records/view/RecordsView.h"
#include "FlakyStore.h"
#include "RecordsRig.h"
#include "fakes/FailingFileWriter.h"
#include "fakes/FileText.h"
#include "players/QtTestEnvironment.h"
#include "records/ActionLogExport.h"
#include "records/ConsoleBanKeeper.h"
#include "records/RecordsTabController.h"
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
#include <chrono>

namespace vx::test {
namespace {

// Reads the text through the model, not from what is painted, so it works for hidden tables and
// for text cut short on screen. A cell without data gives an empty string instead of failing, so
// the tests check the row count first.
QString cell(QTableView *table, int row, int column)
{
    return table->model()->index(row, column).data().toString();
}

// The rig is a base class, so the store, the records, the alerts and the clock exist before the
// members below are built and outlive them. The members depend on each other in the order they are
// declared: the controller takes the keeper, the exporter takes the writer, and the view comes
// last so that it is destroyed first.
class RecordsViewTest : public ::testing::Test, protected RecordsRig {
protected:
    RecordsViewTest()
    {
        // GUID 1111 is seen twice: as Bob at 100 and as Robert on another server at 200. The later
        // name is expected as the current one and the earlier as an alias, without the ^1 in
        // front.
        store->recordRefresh("192.0.2.1:28960", {{"1111", "^1Bob", "198.51.100.1:28960"}, {"2222", "Ann", "a"}}, 100);
        store->recordRefresh("192.0.2.2:28960", {{"1111", "Robert", "198.51.100.9:28960"}}, 200);
        // These two actions count in every test of this fixture that reads the log: each player
        // has one, each on a different server, and 150 is the oldest time.
        store->recordAction({0, 150, "ann", "192.0.2.1:28960", "kick", "1111", "Bob", "spam", 0, "ok"});
        store->recordAction({0, 160, "ann", "192.0.2.2:28960", "kick", "2222", "Ann", "afk", 0, "ok"});
    }

    // Tests add their own rows before calling this, so that the first read already finds them. The
    // answers arrive later, and settle() lets them reach the tables before anything is checked.
    void attach()
    {
        view.attach(controller, exporter);
        settle();
    }

    FailingFileWriter writer;
    ConsoleBanKeeper keeper{context(), std::chrono::seconds(0)};
    // The lambda reads `now` at each call, so the controller follows the rig's clock instead of
    // keeping the time at which it was built.
    RecordsTabController controller{records.get(), keeper, [this] { return now; }};
    // Times are written as plain numbers, which keeps the exported text independent of the time
    // zone and locale.
    ActionLogExport exporter{writer, alerts, [](RecordTime t) { return std::to_string(t); }};
    RecordsView view;
};

// With null records the page must still have a model behind its table, and a search must leave it
// empty. No settle() is needed, since nothing can be read.
TEST_F(RecordsViewTest, WithoutRecordsThePageSaysSo)
{
    RecordsTabController none{nullptr, keeper, [this] { return now; }};
    RecordsView bare;
    bare.attach(none, exporter);
    EXPECT_FALSE(bare.statusLabel()->isHidden());
    EXPECT_EQ(bare.statusLabel()->text(), QStringLiteral("The console has no records."));
    bare.search();
    EXPECT_EQ(bare.playersTable()->model()->rowCount(), 0);
}

TEST_F(RecordsViewTest, APlayerIsFoundWithHisAliasesServersAndActions)
{
    attach();
    EXPECT_TRUE(view.statusLabel()->isHidden());
    // Lower-case "bob" has to match the old alias, as the player's current name is Robert. Ann
    // does not match, so one row is left.
    QTest::keyClicks(view.searchField(), QStringLiteral("bob"));
    QTest::keyClick(view.searchField(), Qt::Key_Return);
    settle();
    QTableView *players = view.playersTable();
    ASSERT_EQ(players->model()->rowCount(), 1);
    EXPECT_EQ(cell(players, 0, 0), QStringLiteral("1111"));
    EXPECT_EQ(cell(players, 0, 1), QStringLiteral("Robert"));
    EXPECT_EQ(cell(players, 0, 2), QStringLiteral("Bob"));
    // The most recent comes first: the address and server seen at 200 stand before those seen at
    // 100.
    EXPECT_EQ(cell(players, 0, 3), QStringLiteral("198.51.100.9:28960, 198.51.100.1:28960"));
    EXPECT_EQ(cell(players, 0, 4), QStringLiteral("192.0.2.2:28960, 192.0.2.1:28960"));

    players->selectRow(0);
    settle();
    // Only one of the two seeded kicks belongs to GUID 1111, so a second row here would mean the
    // selection did not narrow the actions.
    ASSERT_EQ(view.playerActionsTable()->model()->rowCount(), 1);
    EXPECT_EQ(cell(view.playerActionsTable(), 0, 6), QStringLiteral("spam"));
}

// Lift asks first, naming the player and saying the server's own ban stays;
// after it the next ban is selected and the focus stays on the button.
TEST_F(RecordsViewTest, ABanIsListedAndLiftedAfterAQuestion)
{
    // This ban ends at 5000 and is still active under the rig's clock, while the one ending at 900
    // in a later test has run out. The clock must therefore stay between the two.
    ConsoleBan ban{0, "192.0.2.1:28960", "1111", "Bob", "camping", "dan", 500, 5000, {}, {}};
    ConsoleBan other{0, "192.0.2.1:28960", "2222", "Ann", "afk", "dan", 600, {}, {}, {}, BanScope::EveryServer};
    ASSERT_TRUE(store->addBan(ban).ok);
    ASSERT_TRUE(store->addBan(other).ok);
    attach();
    view.show();
    // QApplication::focusWidget() is null unless a window is active, so the focus check at the end
    // depends on this.
    QApplication::setActiveWindow(&view);
    QTableView *bans = view.bansTable();
    // A widget on a hidden tab page cannot take the focus, so the page is brought to the front
    // before the button is used.
    view.findChild<QTabWidget *>(QStringLiteral("recordsPages"))->setCurrentIndex(1);
    ASSERT_EQ(bans->model()->rowCount(), 2);
    EXPECT_EQ(cell(bans, 0, 1), QStringLiteral("this server"));
    EXPECT_EQ(cell(bans, 1, 1), QStringLiteral("every server"));
    EXPECT_EQ(cell(bans, 0, 4), QStringLiteral("camping"));
    EXPECT_EQ(cell(bans, 0, 6), QStringLiteral("dan"));
    EXPECT_FALSE(view.liftButton()->isEnabled());

    bans->selectRow(0);
    ASSERT_TRUE(view.liftButton()->isEnabled());
    view.liftButton()->setFocus();
    // The answer has to be queued before the click, because the question is asked and answered
    // within it; the alert is checked before settle().
    alerts.answers = {false};
    QTest::mouseClick(view.liftButton(), Qt::LeftButton);
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_EQ(alerts.shown[0].title, ConsoleBanKeeper::kLiftTitle);
    EXPECT_NE(alerts.shown[0].text.find("Bob (GUID 1111)"), std::string::npos) << alerts.shown[0].text;
    EXPECT_NE(alerts.shown[0].text.find("stays on the server"), std::string::npos) << alerts.shown[0].text;
    settle();
    EXPECT_EQ(bans->model()->rowCount(), 2);
    EXPECT_EQ(store->activeBans({}, now).size(), 2u) << "nothing is lifted on a No";

    alerts.answers = {true};
    QTest::mouseClick(view.liftButton(), Qt::LeftButton);
    settle();
    // The lifted ban was row 0, so Ann's ban moves up from row 1 to row 0 and must be selected
    // there. That keeps the button enabled, and a disabled button would lose the focus.
    ASSERT_EQ(bans->model()->rowCount(), 1);
    EXPECT_EQ(store->activeBans({}, now).size(), 1u);
    // The log is read newest first, so the lift stands above the kicks seeded at 150 and 160.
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
    attach();
    // The columns are measured against a known window width, so the size is set before the page is
    // shown and filled.
    view.resize(1600, 800);
    view.show();
    view.searchField()->setText(QStringLiteral("3333"));
    view.search();
    settle();
    QTableView *players = view.playersTable();
    ASSERT_EQ(players->model()->rowCount(), 1);
    EXPECT_EQ(players->model()->index(0, 1).data(Qt::ToolTipRole).toString(), QString::fromStdString(longName));
    int total = 0;
    for (int column = 0; column < players->model()->columnCount(); ++column) {
        const int width = players->columnWidth(column);
        const QString heading = players->model()->headerData(column, Qt::Horizontal).toString();
        EXPECT_GE(width, players->fontMetrics().horizontalAdvance(heading)) << heading.toStdString();
        // The last column counts as 0, so the total is where that column begins. Below 1600, at
        // least its start lies within the window's width.
        total += column + 1 < players->model()->columnCount() ? width : 0;
    }
    EXPECT_LT(total, 1600);
    EXPECT_GE(players->columnWidth(0), players->fontMetrics().horizontalAdvance(QStringLiteral("3333")));
}

// The page shows the newest thousand with the whole count, loads the next
// on demand, and the export holds every action of the filter.
TEST_F(RecordsViewTest, TheActionsPageLoadsMoreAndTheExportWritesEveryRow)
{
    // The statement adds 2498 rows at 1001 to 3498. With the two seeded actions that makes 2500,
    // and the seeded ones stay the oldest.
    ASSERT_TRUE(store->executeStatement("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2498) "
                                        "INSERT INTO actions (at, login, server, what, guid, name, reason, duration, "
                                        "result) SELECT 1000 + i, 'ann', 's:1', 'kick', 'g', 'P', '', 0, 'ok' FROM n")
                    .ok);
    attach();
    const QLocale locale;
    EXPECT_EQ(view.actionsTable()->model()->rowCount(), 1000);
    // The numbers go through the locale because the label groups digits the way the locale does.
    EXPECT_EQ(view.actionsCountLabel()->text(),
              QStringLiteral("%1 of %2 shown").arg(locale.toString(1000), locale.toString(2500)));
    EXPECT_FALSE(view.moreActionsButton()->isHidden());
    // Each click adds the next part: 1000 rows become 2000, then the remaining 500 make 2500 and
    // the button hides. The settle() between the clicks lets the first part arrive before the next
    // is asked for.
    QTest::mouseClick(view.moreActionsButton(), Qt::LeftButton);
    settle();
    QTest::mouseClick(view.moreActionsButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(view.actionsTable()->model()->rowCount(), 2500);
    EXPECT_EQ(view.shownActions().back().at, 150); // the oldest
    EXPECT_TRUE(view.moreActionsButton()->isHidden());

    // Reloading goes back to the first 1000 rows, so the export below cannot pass by writing only
    // what the table holds.
    view.reloadActions();
    settle();
    EXPECT_EQ(view.actionsTable()->model()->rowCount(), 1000);
    writer.failing = false;
    view.saveActions(dir.path() / "actions.csv");
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "actions.csv")) << "written once read, on the records thread";
    settle();
    const std::string csv = readFileText(dir.path() / "actions.csv");
    // One heading line and 2500 actions give 2501 line ends. Counting them works because no reason
    // or name in the data holds a line break.
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 2501); // the heading and every action
}

// Showing the list is enough to end the ban: it disappears from the table and an "expire" action
// is logged as the newest entry.
TEST_F(RecordsViewTest, ABanThatRanOutIsLiftedWhenTheListIsShown)
{
    ConsoleBan ban{0, "192.0.2.1:28960", "2222", "Ann", "afk", "dan", 500, 900, {}, {}};
    ASSERT_TRUE(store->addBan(ban).ok);
    attach();
    EXPECT_EQ(view.bansTable()->model()->rowCount(), 0);
    EXPECT_EQ(store->actions({}).at(0).what, "expire");
}

TEST_F(RecordsViewTest, TheActionsLogIsFilteredByServer)
{
    attach();
    EXPECT_EQ(view.actionsTable()->model()->rowCount(), 2);
    view.serverFilter()->setText(QStringLiteral("192.0.2.2:28960"));
    view.reloadActions();
    settle();
    ASSERT_EQ(view.actionsTable()->model()->rowCount(), 1);
    EXPECT_EQ(cell(view.actionsTable(), 0, 5), QStringLiteral("Ann"));
    EXPECT_EQ(view.shownActions().size(), 1u);
}

// Every call to the store takes a third of a second here, as a database far
// away or a file another program holds would: nothing the page or a refresh
// does on the main thread waits for it.
class SlowRecordsViewTest : public ::testing::Test, protected RecordsRig {
protected:
    // Fills the store at full speed first, then replaces the rig's records with ones that open the
    // same file through the switches. It returns a value only so that it can run as a member
    // initialiser.
    bool slowDown()
    {
        store->recordRefresh(kServerName, {{"1111", "Bob", "198.51.100.1:28960"}}, 100);
        switches.delayMs = 300;
        records = std::make_unique<AsyncRecords>(scheduler, alerts, flakyOpener(file(), switches),
                                                 AsyncRecords::Options{});
        return true;
    }
    // How long the main thread spent in `work`.
    template <typename Work> static std::chrono::milliseconds timed(Work &&work)
    {
        // The steady clock is not moved by changes to the system time, which could otherwise
        // distort a measurement this short.
        const auto start = std::chrono::steady_clock::now();
        work();
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    }

    StoreSwitches switches;
    // Must stay after `switches`, which slowDown() uses, and before `controller`, which keeps the
    // pointer from records.get(). Any later, and the controller would point to the records that
    // slowDown() destroys.
    bool slowed = slowDown();
    FailingFileWriter writer;
    ConsoleBanKeeper keeper{context(), std::chrono::seconds(0)};
    RecordsTabController controller{records.get(), keeper, [this] { return now; }};
    ActionLogExport exporter{writer, alerts, [](RecordTime t) { return std::to_string(t); }};
    RecordsView view;
};

TEST_F(SlowRecordsViewTest, TheWindowNeverWaitsForTheStore)
{
    // Ann is not in the store yet, so finding her at the end proves that the refresh was written.
    server.clients = {{3, {"1111", "Bob", "198.51.100.1:28960"}}, {5, {"2222", "Ann", "198.51.100.5:28960"}}};
    std::chrono::milliseconds longest{0};
    // Keeps the longest single step, not the sum, so one blocking call cannot hide among quick
    // ones.
    auto onMain = [&](auto &&work) { longest = std::max(longest, timed(work)); };
    onMain([&] { view.attach(controller, exporter); });
    onMain([&] { list.updatePlayerList(); }); // records the refresh, reads the bans
    onMain([&] {
        QTest::keyClicks(view.searchField(), QStringLiteral("bob"));
        QTest::keyClick(view.searchField(), Qt::Key_Return);
    });
    onMain([&] { view.reload(); });
    // One store call takes 300 ms, so a step that waited for even one would be far over 50.
    EXPECT_LT(longest.count(), 50);
    EXPECT_EQ(view.playersTable()->model()->rowCount(), 0) << "nothing is there before the store answers";

    settle();
    EXPECT_EQ(view.playersTable()->model()->rowCount(), 1);
    EXPECT_EQ(store->searchPlayers("Ann").size(), 1u);
    // Timing alone would miss a call made on the main thread outside the measured steps; the
    // counter does not.
    EXPECT_EQ(switches.callsOnMain, 0);
}

// An export asked for while the records are away writes no empty file: the
// administrator is told why the file was not written.
TEST_F(SlowRecordsViewTest, AnExportWhileTheRecordsAreAwayIsNotWrittenAndSaysWhy)
{
    switches.delayMs = 0;
    view.attach(controller, exporter);
    settle();
    // The store goes down only after the page has loaded, so the failure belongs to the export
    // alone.
    switches.down = true;
    // The writer is allowed to succeed, so a missing file can only come from the records being
    // away.
    writer.failing = false;
    view.saveActions(dir.path() / "actions.csv");
    settle();
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "actions.csv"));
    ASSERT_FALSE(alerts.shown.empty());
    EXPECT_EQ(alerts.shown.back().title, "Actions Not Saved");
    EXPECT_NE(alerts.shown.back().text.find(FlakyStore::kGone), std::string::npos) << alerts.shown.back().text;
}

TEST(PlayerActionSheetTest, ReturnConfirmsEscapeCancelsAndATemporaryBanNeedsALength)
{
    PlayerActionSheet sheet;
    sheet.prepare(PlayerActionKind::TempBan, {"Cheating", "Spawn camping"});
    sheet.show();
    EXPECT_EQ(sheet.reasonBox()->count(), 2);
    // The reasons are offered in the list, but none is filled in beforehand. The length, in
    // contrast, starts at one hour, 3600 seconds.
    EXPECT_EQ(sheet.reason(), "");
    EXPECT_EQ(sheet.banSeconds(), std::optional<std::int64_t>(3600));

    // The last entry takes its length from the text field. While that is empty there is no length,
    // so the ban cannot be confirmed; "2 days" gives 2 * 86400 = 172800 seconds.
    sheet.durationBox()->setCurrentIndex(sheet.durationBox()->count() - 1); // Other
    EXPECT_FALSE(sheet.confirmButton()->isEnabled());
    sheet.durationField()->setText(QStringLiteral("2 days"));
    EXPECT_TRUE(sheet.confirmButton()->isEnabled());
    EXPECT_EQ(sheet.banSeconds(), std::optional<std::int64_t>(2 * 86400));
    // Spaces around a typed reason are dropped, while the one between the words stays.
    sheet.reasonBox()->setEditText(QStringLiteral("  team killing "));
    EXPECT_EQ(sheet.reason(), "team killing");
    // Where the ban holds: this server unless every server is chosen.
    ASSERT_TRUE(sheet.scopeBox()->isVisible());
    EXPECT_EQ(sheet.scopeBox()->currentText(), QStringLiteral("this server"));
    EXPECT_EQ(sheet.scope(), BanScope::ThisServer);
    sheet.scopeBox()->setCurrentIndex(sheet.scopeBox()->findText(QStringLiteral("every server")));
    EXPECT_EQ(sheet.scope(), BanScope::EveryServer);
    QTest::keyClick(sheet.reasonBox(), Qt::Key_Return);
    EXPECT_EQ(sheet.result(), QDialog::Accepted);

    // The next ban starts again from this server.
    sheet.prepare(PlayerActionKind::Ban, {}, {"Bob"});
    EXPECT_EQ(sheet.scope(), BanScope::ThisServer);

    // The same sheet is used again for a kick, so the length and scope left from the bans must be
    // hidden and banSeconds() must be empty. With no length to ask for, it can be confirmed at
    // once.
    sheet.prepare(PlayerActionKind::Kick, {}, {"Bob"});
    EXPECT_TRUE(sheet.promptLabel()->text().startsWith(QStringLiteral("Kick Bob.")));
    sheet.show();
    EXPECT_TRUE(sheet.durationBox()->isHidden());
    EXPECT_TRUE(sheet.scopeBox()->isHidden());
    EXPECT_FALSE(sheet.banSeconds());
    EXPECT_TRUE(sheet.confirmButton()->isEnabled());
    QTest::keyClick(&sheet, Qt::Key_Escape);
    EXPECT_EQ(sheet.result(), QDialog::Rejected);
}

} // namespace
} // namespace vx::test
