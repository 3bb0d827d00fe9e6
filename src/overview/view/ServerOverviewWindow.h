#pragma once

#include "overview/view/OverviewTableModel.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

class QLineEdit;
class QListWidget;
class QSortFilterProxyModel;

namespace vx {

class KeyHandlingTableView;
class Preferences;

// The "Server Overview" window: one row per saved server, a filter, the
// notices' log, and the places where the selected server's history and the
// commands to the selected servers go. It only listens to the overview.
class ServerOverviewWindow final : public QWidget {
    Q_OBJECT
public:
    static constexpr const char *kTitle = "Server Overview";
    static constexpr const char *kGeometryKey = "overviewWindowGeometry";

    ServerOverviewWindow(ServerOverview &overview, OverviewTableModel::DisplayName mapName,
                         OverviewTableModel::DisplayName gametypeName, QWidget *parent = nullptr);
    ~ServerOverviewWindow() override;

    // Puts back the size and place kept in `state` at the last close, and
    // keeps them there again at each close. Shown, it is no wider than the
    // screen's available width.
    void keepGeometryIn(Preferences &state);

    // Return or a double-click on a row opens that saved server.
    void setOpenServer(std::function<void(const std::string &label)> open) { m_openServer = std::move(open); }
    // The labels of the selected rows, in the order the table shows them.
    std::vector<std::string> selectedLabels() const;
    // The current row's label; empty when no row is current.
    std::string currentLabel() const;

    // Above the table, for the commands to the selected servers.
    QWidget *commandSlot() const { return m_commandSlot; }
    // Beside the log, for the selected server's history.
    QWidget *historySlot() const { return m_historySlot; }

    KeyHandlingTableView *table() const { return m_table; }
    QLineEdit *filterField() const { return m_filter; }
    QListWidget *noticeLog() const { return m_log; }
    QSortFilterProxyModel *sortedRows() const { return m_sorted; }

signals:
    // The current row moved to another server (empty: none).
    void currentServerChanged(const QString &label);
    void selectedServersChanged();

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void addNotice(const OverviewNotice &notice);
    void keepSelection();
    void restoreSelection();

    ServerOverview &m_overview;
    OverviewTableModel *m_model;
    QSortFilterProxyModel *m_sorted;
    KeyHandlingTableView *m_table;
    QLineEdit *m_filter;
    QListWidget *m_log;
    QWidget *m_commandSlot;
    QWidget *m_historySlot;
    std::function<void(const std::string &)> m_openServer;
    std::vector<std::string> m_keptSelection;
    std::string m_keptCurrent;
    QString m_lastCurrent;
    SubscriptionId m_noticeSubscription = 0;
    Preferences *m_state = nullptr;
};

} // namespace vx
