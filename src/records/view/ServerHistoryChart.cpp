/*
 * Draws a server's player counts over a stretch of time, with bots, the times it was away and its
 * map changes, or shows a message in place of the chart. Each call to showHistory clears
 * everything and builds the series again from the reads it is given. The span buttons only
 * announce a choice through rangeChosen; the chart changes when the owner answers with new reads.
 * The map labels and the map changes of m_history are matched by index, so both are filled in the
 * same order and cleared together.
 */
#include "records/view/ServerHistoryChart.h"

#include <QAreaSeries>
#include <QButtonGroup>
#include <QChart>
#include <QChartView>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QGraphicsSimpleTextItem>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineSeries>
#include <QScatterSeries>
#include <QStackedLayout>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace vx {

namespace {

// The time axis counts milliseconds since the epoch and the records count seconds, so 60 becomes
// 60000. All points and lookups go through here, so that they agree.
qreal chartTime(RecordTime at)
{
    return qreal(at) * 1000.0;
}

QString clockText(RecordTime at, const char *format)
{
    return QDateTime::fromSecsSinceEpoch(at).toString(QString::fromLatin1(format));
}

const QColor kPlayersColor(0x1f, 0x77, 0xb4);
const QColor kBotsColor(0x8c, 0x8c, 0x8c);
// The last number is the alpha: 0x40 is 64 of 255, about a quarter, so the grid shows through the
// band.
const QColor kAwayColor(0xd6, 0x27, 0x28, 0x40);
const QColor kMapColor(0xff, 0x7f, 0x0e);

// The players' axis: 0, 5, 10, 15, 20 on a full server.
constexpr int kCountTicks = 5;

} // namespace

ServerHistoryChart::ServerHistoryChart(MapDisplayName mapDisplayName, QWidget *parent)
    : QWidget(parent), m_mapDisplayName(std::move(mapDisplayName)), m_spanButtons(new QButtonGroup(this)),
      m_stack(new QStackedLayout), m_message(new QLabel(this)), m_view(new QChartView(this)), m_chart(new QChart),
      m_timeAxis(new QDateTimeAxis(m_chart)), m_countAxis(new QValueAxis(m_chart))
{
    setObjectName(QStringLiteral("serverHistoryChart"));
    auto *switchRow = new QHBoxLayout;
    m_key = new QLabel(this);
    m_key->setObjectName(QStringLiteral("historyKey"));
    m_key->setTextFormat(Qt::RichText);
    switchRow->addWidget(m_key);
    switchRow->addStretch(1);
    const std::pair<Span, QString> spans[] = {{Span::Day, tr("Last 24 Hours")}, {Span::Week, tr("Last 7 Days")}};
    for (const auto &[span, title] : spans) {
        auto *button = new QToolButton(this);
        button->setText(title);
        button->setCheckable(true);
        button->setChecked(span == m_span);
        button->setObjectName(span == Span::Day ? QStringLiteral("historyDayButton") : QStringLiteral("historyWeekButton"));
        // The button's id is the number of its span, which the click handler and setSpan turn back
        // into one.
        m_spanButtons->addButton(button, int(span));
        switchRow->addWidget(button);
    }
    m_spanButtons->setExclusive(true);
    // Comes from clicks and not from setChecked. A click on the span already chosen asks for
    // nothing.
    connect(m_spanButtons, &QButtonGroup::idClicked, this, [this](int id) {
        if (Span(id) == m_span)
            return;
        m_span = Span(id);
        emit rangeChosen(m_span);
    });

    m_message->setObjectName(QStringLiteral("historyMessage"));
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    // The axes are added once and stay: clear removes the series and leaves them for the next
    // history.
    m_chart->addAxis(m_timeAxis, Qt::AlignBottom);
    m_chart->addAxis(m_countAxis, Qt::AlignLeft);
    m_countAxis->setLabelFormat(QStringLiteral("%d"));
    m_countAxis->setTitleText(tr("Players"));
    // A line broken where the server was away is several series: the key
    // below names each kind once instead of the chart's legend.
    m_chart->legend()->hide();
    m_chart->setMargins(QMargins(4, 24, 4, 4)); // room for the map names above the plot
    // The view gives up the chart it was made with without deleting it.
    QChart *initial = m_view->chart();
    m_view->setChart(m_chart);
    delete initial;
    m_view->setRenderHint(QPainter::Antialiasing);
    m_view->setMinimumHeight(180);
    // The labels are placed in pixels, so they must follow when the plot moves or changes its
    // size.
    connect(m_chart, &QChart::plotAreaChanged, this, [this] { placeMapLabels(); });

    m_stack->addWidget(m_message);
    m_stack->addWidget(m_view);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(switchRow);
    layout->addLayout(m_stack);
    clear(tr("No server selected"));
}

ServerHistoryChart::~ServerHistoryChart() = default;

// Marks the button without emitting rangeChosen, so the caller has to bring the matching history
// itself.
void ServerHistoryChart::setSpan(Span span)
{
    m_span = span;
    if (QAbstractButton *button = m_spanButtons->button(int(span)))
        button->setChecked(true);
}

// Also the first step of showHistory, which then switches back to the chart once it has something
// to draw.
void ServerHistoryChart::clear(const QString &why)
{
    m_chart->removeAllSeries();
    // The labels are items on the chart and not series, so removeAllSeries leaves them and they
    // are deleted here.
    for (QGraphicsSimpleTextItem *label : m_mapLabels)
        delete label;
    m_mapLabels.clear();
    m_history = {};
    if (m_key)
        m_key->clear();
    m_message->setText(why);
    m_stack->setCurrentWidget(m_message);
}

void ServerHistoryChart::addLine(const ServerHistory::Line &line, const QString &name, const QColor &color)
{
    auto *series = new QLineSeries;
    series->setName(name);
    series->setColor(color);
    for (const ServerHistory::Point &point : line)
        series->append(chartTime(point.at), point.value);
    // The series must belong to the chart before an axis can be attached to it. The chart owns it
    // from here on, and clear deletes it.
    m_chart->addSeries(series);
    series->attachAxis(m_timeAxis);
    series->attachAxis(m_countAxis);
}

void ServerHistoryChart::showHistory(const std::vector<ServerReadRecord> &reads, RecordTime from, RecordTime to)
{
    clear({});
    ServerHistory history = serverHistoryOf(reads, from, to);
    // Away stretches alone are enough for a chart; without them and without player lines the
    // message is shown.
    if (history.players.empty() && history.away.empty()) {
        clear(tr("No reads of this server in this time"));
        return;
    }
    m_history = std::move(history);
    m_stack->setCurrentWidget(m_view);
    // Decided by the length asked for and not by m_span. Seven ticks over 24 hours are six steps
    // of 4 hours; eight over 7 days are seven steps of a day, so the weekday joins the label.
    const bool day = to - from <= kDaySeconds;
    m_timeAxis->setFormat(QString::fromLatin1(day ? "HH:mm" : "ddd HH:mm"));
    m_timeAxis->setTickCount(day ? 7 : 8);
    m_timeAxis->setRange(QDateTime::fromSecsSinceEpoch(from), QDateTime::fromSecsSinceEpoch(to));
    // At least 1, so a server that stood empty does not get an axis from 0 to 0.
    const int top = std::max(m_history.highest, 1);
    m_countAxis->setTickCount(kCountTicks);
    m_countAxis->setRange(0, top);
    // Rounds the top and may change the tick count: a highest count of 18 with five ticks gives 0
    // to 20 in steps of 5.
    m_countAxis->applyNiceNumbers();
    // Whole players: a small range gets a tick per player, not "0 0 0 0 1".
    const int whole = int(std::lround(m_countAxis->max() - m_countAxis->min()));
    // A top of 3 gives four ticks, 0 to 3; a top of 1 gives two, 0 and 1.
    if (whole < kCountTicks - 1)
        m_countAxis->setTickCount(whole + 1);

    // The away stretches first, under the lines.
    for (const ServerHistory::Away &away : m_history.away) {
        auto *upper = new QLineSeries;
        auto *lower = new QLineSeries;
        // A single unanswered read still shows as a narrow band.
        const RecordTime end = std::max(away.to, away.from + 60);
        // The band reaches from 0 to the top of the axis, so the axis must have its final range by
        // now. An away time from 1000 to 1000 is drawn to 1060, one from 1000 to 1300 as it is.
        upper->append(chartTime(away.from), m_countAxis->max());
        upper->append(chartTime(end), m_countAxis->max());
        lower->append(chartTime(away.from), 0);
        lower->append(chartTime(end), 0);
        auto *band = new QAreaSeries(upper, lower);
        // The area series does not own its two edges; as its children they are deleted with it
        // when the chart is cleared.
        upper->setParent(band);
        lower->setParent(band);
        band->setName(tr("Away"));
        band->setColor(kAwayColor);
        band->setBorderColor(kAwayColor);
        m_chart->addSeries(band);
        band->attachAxis(m_timeAxis);
        band->attachAxis(m_countAxis);
    }
    for (const ServerHistory::Line &line : m_history.players)
        addLine(line, tr("Players"), kPlayersColor);
    // A bot count that stays at zero would be a flat line along the bottom, so then the lines and
    // their key are both left out.
    const bool anyBots = std::any_of(m_history.bots.begin(), m_history.bots.end(), [](const ServerHistory::Line &l) {
        return std::any_of(l.begin(), l.end(), [](const ServerHistory::Point &p) { return p.value > 0; });
    });
    if (anyBots)
        for (const ServerHistory::Line &line : m_history.bots)
            addLine(line, tr("Bots"), kBotsColor);
    auto key = [](const QColor &color, const QString &sign, const QString &name) {
        // The key is rich text, so the names are escaped. color.name() gives the colour without
        // its alpha.
        return QStringLiteral("<span style=\"color:%1\">%2</span>&nbsp;%3").arg(color.name(), sign, name.toHtmlEscaped());
    };
    QStringList keys{key(kPlayersColor, QStringLiteral("&#9644;"), tr("Players"))};
    if (anyBots)
        keys.append(key(kBotsColor, QStringLiteral("&#9644;"), tr("Bots")));
    // The key lists what is drawn: the entries for bots, away times and map changes are added when
    // there are some.
    if (!m_history.away.empty())
        keys.append(key(QColor(0xd6, 0x27, 0x28), QStringLiteral("&#9632;"), tr("Away")));
    if (!m_history.mapChanges.empty())
        keys.append(key(kMapColor, QStringLiteral("&#9679;"), tr("Map change")));
    m_key->setText(keys.join(QStringLiteral("&nbsp;&nbsp;&nbsp;")));

    if (!m_history.mapChanges.empty()) {
        auto *marks = new QScatterSeries;
        marks->setName(tr("Map change"));
        marks->setColor(kMapColor);
        marks->setMarkerSize(8);
        for (const ServerHistory::MapChange &change : m_history.mapChanges) {
            // The marker sits at the player count stored with the change.
            marks->append(chartTime(change.at), change.players);
            // Without a display name function the map's own name is shown. As a child of the chart
            // the label is placed in the chart's coordinates.
            auto *label = new QGraphicsSimpleTextItem(
                QString::fromStdString(m_mapDisplayName ? m_mapDisplayName(change.map) : change.map), m_chart);
            label->setBrush(m_chart->titleBrush());
            QFont font = label->font();
            font.setPointSizeF(font.pointSizeF() * 0.85);
            label->setFont(font);
            // Added for each change, even if its name is hidden later, so index i means the same
            // change in both lists.
            m_mapLabels.push_back(label);
        }
        m_chart->addSeries(marks);
        marks->attachAxis(m_timeAxis);
        marks->attachAxis(m_countAxis);
        connect(marks, &QScatterSeries::hovered, this, [this](const QPointF &point, bool state) {
            if (!state) {
                QToolTip::hideText();
                return;
            }
            // Comparing for equality works because the marker's x was made by chartTime from the
            // same whole second. The text comes from the label, which keeps it while hidden.
            for (std::size_t i = 0; i < m_history.mapChanges.size(); ++i)
                if (chartTime(m_history.mapChanges[i].at) == point.x())
                    QToolTip::showText(QCursor::pos(), m_mapLabels[i]->text() + QStringLiteral(" (") +
                                                           clockText(m_history.mapChanges[i].at, "ddd HH:mm") +
                                                           QLatin1Char(')'));
        });
    }
    // Needed even if the plot area did not change, since the new labels have no place yet.
    placeMapLabels();
}

// Each map's name above the plot at its change; a name that would run into
// the one before it is left out (its marker's tooltip still tells it).
void ServerHistoryChart::placeMapLabels()
{
    const QRectF plot = m_chart->plotArea();
    // Far to the left of the plot, so the first name always fits.
    qreal freeFrom = plot.left() - 1e9;
    // The plot can change while showHistory is still adding labels, so the loop ends with the
    // shorter list.
    for (std::size_t i = 0; i < m_mapLabels.size() && i < m_history.mapChanges.size(); ++i) {
        QGraphicsSimpleTextItem *label = m_mapLabels[i];
        const qreal x = m_chart->mapToPosition(QPointF(chartTime(m_history.mapChanges[i].at), 0)).x();
        const qreal width = label->boundingRect().width();
        // Centred on the change but kept inside the plot. The inner max keeps the upper bound from
        // falling below the lower one when a name is wider than the plot.
        const qreal left = std::clamp(x - width / 2, plot.left(), std::max(plot.left(), plot.right() - width));
        // With a plot from 50 to 450, a name 80 wide at x 60 moves to 50 and blocks up to 136. The
        // next, 60 wide at x 150, would start at 120 and is hidden; one at x 200 starts at 170 and
        // fits.
        const bool fits = left >= freeFrom;
        label->setVisible(fits);
        label->setPos(left, plot.top() - label->boundingRect().height() - 2);
        // A hidden name takes no room, so the one after it is measured against the last visible
        // name.
        if (fits)
            freeFrom = left + width + 6;
    }
}

// Includes the names hidden for lack of room, in the order of the map changes.
QStringList ServerHistoryChart::mapLabels() const
{
    QStringList labels;
    for (const QGraphicsSimpleTextItem *label : m_mapLabels)
        labels.append(label->text());
    return labels;
}

} // namespace vx
