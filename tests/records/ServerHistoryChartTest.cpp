// The chart of one server's reads on the offscreen platform (the
// application comes from the Records page's tests in the same program).
#include "records/view/ServerHistoryChart.h"

#include <QAbstractButton>
#include <QAreaSeries>
#include <QChart>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QLineSeries>
#include <QScatterSeries>
#include <QSignalSpy>
#include <QValueAxis>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace vx::test {
namespace {

constexpr RecordTime kNow = 1'750'000'000;

// A day of reads, one every ten minutes: mp_nuked filling up, twenty
// minutes away, then mp_cracked with a few bots.
std::vector<ServerReadRecord> aDay()
{
    // Minutes count from the start of the window, so the first read is at minute 10. The five
    // reads at minutes 600 to 640 go unanswered and keep the record's default players, bots and
    // map. The first answer after them, at minute 650, is also the first on mp_cracked.
    std::vector<ServerReadRecord> reads;
    // Starting one step in and stopping short of kNow keeps each read inside the window the tests
    // pass.
    for (RecordTime at = kNow - ServerHistoryChart::kDaySeconds + 600; at < kNow; at += 600) {
        ServerReadRecord r;
        r.server = "192.0.2.1:28960";
        r.at = at;
        const RecordTime minutes = (at - (kNow - ServerHistoryChart::kDaySeconds)) / 60;
        r.answering = minutes < 600 || minutes > 640;
        r.state = r.answering ? "Answering" : "Not answering";
        if (r.answering) {
            r.maxPlayers = 18;
            // A sawtooth over three hours: minute 170 gives 170 / 12 = 14 players, minute 180
            // drops back to 0, so the count stays below the maximum of 18.
            r.players = int(minutes % 180 / 12);
            r.bots = minutes > 640 ? 3 : 0;
            r.map = minutes < 600 ? "mp_nuked" : "mp_cracked";
            r.replyMilliseconds = 40;
        }
        reads.push_back(r);
    }
    return reads;
}

template <typename Series> std::vector<Series *> seriesOf(QChart *chart, const QString &name)
{
    // A name can belong to several series, one for each unbroken stretch, and qobject_cast gives
    // null for a series of another kind. The chart's own order is kept, and the first test relies
    // on it when it takes players[0] as the earlier stretch.
    std::vector<Series *> found;
    for (QAbstractSeries *series : chart->series())
        if (auto *typed = qobject_cast<Series *>(series); typed && series->name() == name)
            found.push_back(typed);
    return found;
}

TEST(ServerHistoryChartTest, PlayersBotsTheAwayStretchAndTheMapChanges)
{
    ServerHistoryChart chart([](const std::string &map) { return map == "mp_nuked" ? "Nuketown" : "Cracked"; });
    chart.resize(900, 320);
    chart.show();
    const auto reads = aDay();
    chart.showHistory(reads, kNow - ServerHistoryChart::kDaySeconds, kNow);

    // The players' line breaks across the unanswered reads, and the break
    // is shaded once.
    const auto players = seriesOf<QLineSeries>(chart.chart(), QStringLiteral("Players"));
    // ASSERT rather than EXPECT, because the lines below index both stretches and would read past
    // the end if one were absent.
    ASSERT_EQ(players.size(), 2u);
    const auto lastBefore = players[0]->points().back();
    const auto firstAfter = players[1]->points().front();
    // Together the two stretches hold one point for each answered read, so none is lost or doubled
    // at the break.
    EXPECT_EQ(players[0]->count() + players[1]->count(),
              int(std::count_if(reads.begin(), reads.end(), [](const ServerReadRecord &r) { return r.answering; })));
    // The x axis is in milliseconds since the epoch while reads carry seconds, hence the factor
    // 1000. Values of this size are exact in a double, so the points can be compared for equality.
    EXPECT_EQ(players[0]->points().front(), QPointF(qreal(reads.front().at) * 1000, reads.front().players));
    const auto away = seriesOf<QAreaSeries>(chart.chart(), QStringLiteral("Away"));
    ASSERT_EQ(away.size(), 1u);
    // The shading starts after the last answered read, not at it, and runs up to the first answer
    // that follows.
    EXPECT_GT(away[0]->upperSeries()->points().front().x(), lastBefore.x());
    EXPECT_EQ(away[0]->upperSeries()->points().back().x(), firstAfter.x());
    // The bots' line breaks at the same place, and the first stretch is drawn although its count
    // is 0 throughout.
    EXPECT_EQ(seriesOf<QLineSeries>(chart.chart(), QStringLiteral("Bots")).size(), 2u);

    // Each map by its display name where it began.
    EXPECT_EQ(chart.mapLabels(), (QStringList{QStringLiteral("Nuketown"), QStringLiteral("Cracked")}));
    const auto marks = seriesOf<QScatterSeries>(chart.chart(), QStringLiteral("Map change"));
    ASSERT_EQ(marks.size(), 1u);
    // The first mark is where the history begins on mp_nuked; the second falls on minute 650,
    // since the unanswered reads before it name no map.
    EXPECT_EQ(marks[0]->count(), 2);
    EXPECT_EQ(marks[0]->points().back().x(), firstAfter.x());

    // No event loop runs here, so the pending layout is applied by hand before the picture is
    // taken.
    chart.layout()->activate();
    const QImage picture = chart.grab().toImage();
    EXPECT_FALSE(picture.isNull());
    // Pictures are written only when the variable names a folder; an ordinary run leaves no files
    // behind.
    if (const char *folder = std::getenv("VANTORELIX_CHART_PICTURE"))
        picture.save(QString::fromLocal8Bit(folder) + QStringLiteral("/server-history.png"));
}

TEST(ServerHistoryChartTest, TheSwitchAsksForTheWeekAndClearSaysWhy)
{
    ServerHistoryChart chart({});
    QSignalSpy asked(&chart, &ServerHistoryChart::rangeChosen);
    EXPECT_EQ(chart.span(), ServerHistoryChart::Span::Day);
    // The button is found by its object name, so renaming it in the view makes findChild return
    // null and this line crash. click() emits synchronously, so the spy can be read straight
    // after.
    chart.findChild<QAbstractButton *>(QStringLiteral("historyWeekButton"))->click();
    ASSERT_EQ(asked.count(), 1);
    EXPECT_EQ(asked.at(0).at(0).value<ServerHistoryChart::Span>(), ServerHistoryChart::Span::Week);
    EXPECT_EQ(ServerHistoryChart::spanSeconds(chart.span()), 7 * ServerHistoryChart::kDaySeconds);

    chart.resize(900, 320);
    chart.show();
    // The same single day of reads, now in a window seven times as long.
    chart.showHistory(aDay(), kNow - 7 * ServerHistoryChart::kDaySeconds, kNow);
    EXPECT_FALSE(chart.chart()->series().isEmpty());
    if (const char *folder = std::getenv("VANTORELIX_CHART_PICTURE")) {
        chart.layout()->activate();
        chart.grab().save(QString::fromLocal8Bit(folder) + QStringLiteral("/server-week.png"));
    }
    chart.clear(QStringLiteral("Records unavailable"));
    EXPECT_TRUE(chart.chart()->series().isEmpty());
    EXPECT_TRUE(chart.mapLabels().isEmpty());
    EXPECT_EQ(chart.messageLabel()->text(), QStringLiteral("Records unavailable"));
    // Reads all outside the span: nothing to draw, and it says so.
    chart.showHistory(aDay(), kNow, kNow + 100);
    EXPECT_TRUE(chart.chart()->series().isEmpty());
    EXPECT_FALSE(chart.messageLabel()->text().isEmpty());
}

// The players' axis counts whole players: a server that was never read
// answering, or with a handful on it, gets no ticks between two numbers.
TEST(ServerHistoryChartTest, ThePlayersAxisTicksOnWholeNumbers)
{
    ServerHistoryChart chart({});
    chart.resize(900, 320);
    chart.show();
    // -1 stands for a server that did not answer, 0 for one that answered with nobody on it.
    for (const int most : {-1, 0, 1, 2, 3, 7, 18}) {
        std::vector<ServerReadRecord> reads;
        for (int k = 0; k < 3; ++k) {
            ServerReadRecord r;
            r.server = "192.0.2.1:28960";
            // Three reads, 60, 50 and 40 minutes before kNow, well inside the window.
            r.at = kNow - 3600 + k * 600;
            r.answering = most >= 0;
            r.state = r.answering ? "Answering" : "Not answering";
            r.players = std::max(most, 0);
            r.maxPlayers = 18;
            r.map = "mp_nuked";
            reads.push_back(r);
        }
        chart.showHistory(reads, kNow - ServerHistoryChart::kDaySeconds, kNow);
        const auto axes = chart.chart()->axes(Qt::Vertical);
        ASSERT_EQ(axes.size(), 1);
        const auto *axis = qobject_cast<QValueAxis *>(axes.front());
        ASSERT_NE(axis, nullptr);
        // Ticks are evenly spaced and include both ends, so there is one interval fewer than
        // ticks: an axis from 0 to 4 with 5 ticks has a step of 1.
        const double step = (axis->max() - axis->min()) / (axis->tickCount() - 1);
        EXPECT_GE(step, 1.0) << most;
        EXPECT_DOUBLE_EQ(step, std::round(step)) << most;
        // Even with no players the axis must reach 1, so it never collapses to zero height.
        EXPECT_GE(axis->max(), std::max(most, 1)) << most;
    }
}

} // namespace
} // namespace vx::test
