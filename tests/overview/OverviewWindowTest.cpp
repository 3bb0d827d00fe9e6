// The "Server Overview" window over three simulated servers on loopback:
// rows, sorting and the filter keep their selection across reads, a lost
// server's row turns red, Return opens the server.
#include "OverviewRig.h"

#include "overview/view/ServerOverviewWindow.h"
#include "players/QtTestEnvironment.h"
#include "widgets/KeyHandlingTableView.h"

#include <QAbstractItemModelTester>
#include <QBrush>
#include <QLineEdit>
#include <QListWidget>
#include <QSortFilterProxyModel>
#include <QTest>

#include <gtest/gtest.h>

namespace vx::test {
namespace {

// The rig is a base class, so the overview exists before the window member that is built on it.
// The window is in place, still without servers, when the constructor body sets the list and
// starts reading.
class OverviewWindowTest : public ::testing::Test, public OverviewRig {
protected:
    OverviewWindowTest()
    {
        for (const char *label : {"Alpha", "Bravo", "Charlie"})
            startSim(label, [label](SimState &state) {
                state.setValue("sv_hostname", std::string("^1Red ^7") + label);
                state.setValue("mapname", "mp_nuked");
            });
        // The list goes in before start, and settle then waits for the first reads, so each test
        // begins with three servers that have been read once.
        overview.setServers(savedServers());
        overview.start();
        settle();
    }

    // Waits without moving the clock, for reads that are already under way; readRound is the one
    // that makes new ones due.
    void settle() { ASSERT_TRUE(scheduler.settle([this] { return overview.readsInFlight() == 0; })); }

    // What the window shows, row by row, in its order.
    std::vector<Strings> shown(std::initializer_list<int> columns) const
    {
        std::vector<Strings> rows;
        // This is the model of the view, after sorting and filtering, so row numbers are those on
        // screen and not those of the saved list.
        const QAbstractItemModel *model = window.table()->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            Strings cells;
            for (int column : columns)
                cells.push_back(model->index(row, column).data().toString().toStdString());
            rows.push_back(cells);
        }
        return rows;
    }

    std::vector<std::string> opened;
    // Stand-alone name lookups: one map has a display name, others pass through unchanged, and
    // gametypes are put in brackets.
    ServerOverviewWindow window{overview, [](const std::string &map) { return map == "mp_nuked" ? "Nuketown" : map; },
                                [](const std::string &gametype) { return "[" + gametype + "]"; }};
};

TEST_F(OverviewWindowTest, EveryServerHasARowWithWhatItRead)
{
    // Checks the model's consistency while the test runs; in this mode it logs what it finds
    // instead of failing the test.
    QAbstractItemModelTester tester(window.table()->model(), QAbstractItemModelTester::FailureReportingMode::Warning);
    using C = OverviewTableModel;
    const auto rows = shown({C::Label, C::State, C::Name, C::Map, C::Address});
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0][0], "Alpha");
    EXPECT_EQ(rows[0][1], "Answering");
    EXPECT_EQ(rows[0][2], "Red Alpha");
    EXPECT_EQ(rows[0][3], "Nuketown");
    EXPECT_EQ(rows[0][4], "127.0.0.1:" + std::to_string(ports["Alpha"]));
    // The cell's text has the colour codes removed, while this role still gives the name as the
    // server sent it.
    const QModelIndex name = window.table()->model()->index(0, C::Name);
    EXPECT_EQ(name.data(C::kColouredNameRole).toString().toStdString(), "^1Red ^7Alpha");
    const std::string players = window.table()->model()->index(0, C::Players).data().toString().toStdString();
    // Checks the form alone, as the numbers depend on the simulator's default players.
    EXPECT_NE(players.find(" bots)"), std::string::npos) << players;
}

TEST_F(OverviewWindowTest, SortingFilteringAndReadsKeepTheSelection)
{
    using C = OverviewTableModel;
    window.table()->sortByColumn(C::Label, Qt::DescendingOrder);
    window.table()->selectRow(1); // Bravo
    // The Select flag adds row 2, Alpha in descending order, to the selection, where a second
    // selectRow could replace it.
    window.table()->selectionModel()->select(window.table()->model()->index(2, 0),
                                             QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // Labels come in the order on screen, Bravo above Alpha, and not alphabetically.
    EXPECT_EQ(window.selectedLabels(), (std::vector<std::string>{"Bravo", "Alpha"}));

    readRound();
    EXPECT_EQ(window.selectedLabels(), (std::vector<std::string>{"Bravo", "Alpha"}));
    EXPECT_EQ(shown({C::Label}), (std::vector<Strings>{{"Charlie"}, {"Bravo"}, {"Alpha"}}));

    window.filterField()->setText(QStringLiteral("bra"));
    // The filter ignores case: "bra" finds "Bravo".
    EXPECT_EQ(shown({C::Label}), (std::vector<Strings>{{"Bravo"}}));
    readRound();
    EXPECT_EQ(window.selectedLabels(), std::vector<std::string>{"Bravo"});
    window.filterField()->clear(); // what the filter hid left the selection, as in every table

    // A server added to the saved list: the table follows, the selection stays.
    startSim("Delta");
    // The new server's port is already recorded, so the list now has four entries. Settling is
    // enough here, without moving the clock on.
    overview.setServers(savedServers());
    settle();
    EXPECT_EQ(shown({C::Label}), (std::vector<Strings>{{"Delta"}, {"Charlie"}, {"Bravo"}, {"Alpha"}}));
    // Delta sorts to the top and pushes Bravo from row 1 to row 2, so the selection has to follow
    // the server and not the row number.
    EXPECT_EQ(window.selectedLabels(), std::vector<std::string>{"Bravo"});
    EXPECT_EQ(window.currentLabel(), "Bravo");
}

// A server saved by a host name is shown and found by that name, with the
// address it resolved to beside it.
TEST_F(OverviewWindowTest, AServerSavedByHostNameKeepsItsName)
{
    using C = OverviewTableModel;
    SavedServerList list = savedServers();
    // Same server and port, but saved by a name that has to be resolved first.
    list["Bravo"].host = "localhost";
    overview.setServers(list);
    settle();
    const std::string port = std::to_string(ports["Bravo"]);
    EXPECT_EQ(shown({C::Label, C::State, C::Address})[1], (Strings{"Bravo", "Answering", "localhost:" + port + " (127.0.0.1)"}));
    // A server saved by its numeric address shows it once, with nothing in brackets.
    EXPECT_EQ(shown({C::Address})[0], Strings{"127.0.0.1:" + std::to_string(ports["Alpha"])});
    window.filterField()->setText(QStringLiteral("localhost"));
    EXPECT_EQ(shown({C::Label}), std::vector<Strings>{{"Bravo"}});
}

// The columns follow what the reads show: a name that grew widens its column.
TEST_F(OverviewWindowTest, ColumnsWidenToWhatAReadShows)
{
    using C = OverviewTableModel;
    window.show();
    QTest::qWait(200);
    // Measured after the window has been shown and had time for its layout; otherwise the later
    // width would be compared with one not yet settled.
    const int before = window.table()->columnWidth(C::Name);
    // Stopping and starting under the same label keeps the port, so to the overview it is the same
    // server with a longer name.
    stopSim("Bravo");
    startSim("Bravo", [](SimState &state) {
        state.setValue("sv_hostname", "^2Bravo ^7Team Deathmatch Hardcore, no campers, be nice");
    });
    readRound();
    // The column may be resized a little after the read has ended, so the test waits up to 5
    // seconds. The margin of 100 pixels rules out a small, unrelated change.
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.table()->columnWidth(C::Name) > before + 100; }, 5000))
        << before << " " << window.table()->columnWidth(C::Name);
}

TEST_F(OverviewWindowTest, ALostServerTurnsRedAndIsLogged)
{
    using C = OverviewTableModel;
    stopSim("Charlie");
    // The clock starts at 03:12, so the first failing read is at 03:13 and the second at 03:14.
    // The state keeps the time of the first.
    readRound();
    readRound();
    const QModelIndex charlie = window.table()->model()->index(2, C::State);
    EXPECT_EQ(charlie.data().toString().toStdString(), "Not answering since 03:13");
    EXPECT_EQ(charlie.data(Qt::BackgroundRole).value<QBrush>().color(), QColor(0xff, 0xc8, 0xc8));
    // A row that is answering has no background of its own, so the table's normal colours apply.
    EXPECT_FALSE(window.table()->model()->index(0, C::State).data(Qt::BackgroundRole).isValid());
    // Two rounds failed but one notice was logged: the change is reported, not each failed read.
    ASSERT_EQ(window.noticeLog()->count(), 1);
    EXPECT_TRUE(window.noticeLog()->item(0)->text().endsWith(QStringLiteral("Charlie is not answering since 03:13")));

    // The row's switch keeps the desktop out of it.
    const QModelIndex notify = window.table()->model()->index(2, C::Notify);
    EXPECT_TRUE(window.table()->model()->setData(notify, Qt::Unchecked, Qt::CheckStateRole));
    // The choice is stored in the preferences under the server's label.
    EXPECT_EQ(preferences.stringValue(ServerOverview::kQuietServersKey), "Charlie");
    startSim("Charlie");
    readRound();
    // The single desktop notice is the one about the loss, sent before the switch was turned off.
    // The return adds a second line to the log alone.
    EXPECT_EQ(notifier.shown.size(), 1u);
    EXPECT_EQ(window.noticeLog()->count(), 2);
}

TEST_F(OverviewWindowTest, ReturnOpensTheCurrentServer)
{
    window.setOpenServer([this](const std::string &label) { opened.push_back(label); });
    window.show();
    window.table()->setFocus();
    // Row 1 is Bravo in the unsorted table. The key acts on the current row, so making it current
    // is enough.
    window.table()->setCurrentIndex(window.table()->model()->index(1, 0));
    QTest::keyClick(window.table(), Qt::Key_Return);
    EXPECT_EQ(opened, std::vector<std::string>{"Bravo"});
    EXPECT_EQ(window.currentLabel(), "Bravo");
}

} // namespace
} // namespace vx::test
