#pragma once

#include "records/ServerHistory.h"
#include "records/ServerReadRecord.h"

#include <QWidget>

#include <functional>
#include <string>
#include <vector>

class QButtonGroup;
class QChart;
class QChartView;
class QDateTimeAxis;
class QGraphicsSimpleTextItem;
class QLabel;
class QStackedLayout;
class QValueAxis;

namespace vx {

// One server's players (and bots) over the last 24 hours or the last 7 days
// (a switch above the chart), with the stretches it was away shaded and
// the map changes marked with the maps' display names; a key beside the
// switch names the colours. It draws what it is
// handed; the switch only asks (rangeChosen) for the reads of the new span.
class ServerHistoryChart final : public QWidget {
    Q_OBJECT
public:
    enum class Span { Day, Week };
    static constexpr RecordTime kDaySeconds = 24 * 3600;
    static constexpr RecordTime spanSeconds(Span span) { return span == Span::Day ? kDaySeconds : 7 * kDaySeconds; }

    using MapDisplayName = std::function<std::string(const std::string &)>;
    explicit ServerHistoryChart(MapDisplayName mapDisplayName, QWidget *parent = nullptr);
    ~ServerHistoryChart() override;

    // The reads of one server (oldest first) from `from` to `to`.
    void showHistory(const std::vector<ServerReadRecord> &reads, RecordTime from, RecordTime to);
    // No chart, and why ("No server selected", "Records unavailable").
    void clear(const QString &why);

    Span span() const { return m_span; }
    void setSpan(Span span);

    // What is drawn, for the tests and the tooltips.
    const ServerHistory &history() const { return m_history; }
    QChart *chart() const { return m_chart; }
    QLabel *messageLabel() const { return m_message; }
    // The map names as the chart labels them, in time order.
    QStringList mapLabels() const;

signals:
    // The switch moved: the reads of the new span are wanted.
    void rangeChosen(ServerHistoryChart::Span span);

private:
    void addLine(const ServerHistory::Line &line, const QString &name, const QColor &color);
    void placeMapLabels();

    MapDisplayName m_mapDisplayName;
    Span m_span = Span::Day;
    ServerHistory m_history;
    QButtonGroup *m_spanButtons;
    QLabel *m_key = nullptr; // which colour is what
    QStackedLayout *m_stack;
    QLabel *m_message;
    QChartView *m_view;
    QChart *m_chart;
    QDateTimeAxis *m_timeAxis;
    QValueAxis *m_countAxis;
    std::vector<QGraphicsSimpleTextItem *> m_mapLabels; // one per change, on the chart's scene
};

} // namespace vx
