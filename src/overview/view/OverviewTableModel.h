#pragma once

#include "overview/ServerOverview.h"

#include <QAbstractTableModel>

#include <functional>
#include <string>

namespace vx {

// The overview's rows as a table, one saved server a row in label order. A
// read changes cells only, so the views' order and selection stay; a change
// of the saved-server list resets the table.
class OverviewTableModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Label, Address, State, Reply, Name, Map, Gametype, Players, Ranked, Playlist, LastRead, Notify,
                  ColumnCount };
    // The server name with its colour codes, for the delegate that draws them.
    static constexpr int kColouredNameRole = Qt::UserRole + 1;
    // What the column sorts by: numbers as numbers.
    static constexpr int kSortRole = Qt::UserRole + 2;
    static constexpr int kLabelRole = Qt::UserRole + 3;

    using DisplayName = std::function<std::string(const std::string &)>;

    // `mapName` and `gametypeName` give the display names of what the
    // server calls "mp_nuked" and "tdm".
    OverviewTableModel(ServerOverview &overview, DisplayName mapName, DisplayName gametypeName,
                       QObject *parent = nullptr);
    ~OverviewTableModel() override;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // "14 / 18", "14 / 18 (+2 bots)".
    static QString playersText(const OverviewFacts &facts);

private:
    void rowsChanged();

    ServerOverview &m_overview;
    DisplayName m_mapName;
    DisplayName m_gametypeName;
    std::vector<std::string> m_labels; // as the table shows them
    SubscriptionId m_subscription = 0;
};

} // namespace vx
