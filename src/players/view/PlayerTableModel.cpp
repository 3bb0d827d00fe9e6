/*
 * Serves the player rows to Qt's table view and sorts them in a proxy. New rows replace the old
 * ones as a whole in a model reset, and the proxy compares the stored values directly, not through
 * data().
 */
#include "players/view/PlayerTableModel.h"

namespace vx {

namespace {

PlayerColumn columnAt(int column)
{
    // A negative column turns into a huge index here, and at() throws for it.
    return kPlayerColumns.at(static_cast<std::size_t>(column));
}

} // namespace

void PlayerTableModel::setRows(std::vector<PlayerInst> rows)
{
    // The reset makes attached views drop their selection, so rows can be selected again only
    // after setRows returns.
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

int PlayerTableModel::rowCount(const QModelIndex &parent) const
{
    // A cell has no children; only the invalid root index has rows.
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int PlayerTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : kPlayerColumnCount;
}

QVariant PlayerTableModel::data(const QModelIndex &index, int role) const
{
    // Also bounds the row and column, which the unchecked access to m_rows relies on.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const PlayerInst &row = m_rows[static_cast<std::size_t>(index.row())];
    const PlayerColumn column = columnAt(index.column());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return QString::fromStdString(row.value(column));
    case Qt::TextAlignmentRole:
        if (isNumericPlayerColumn(column))
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    default:
        return {};
    }
}

QVariant PlayerTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= kPlayerColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    return tr(playerColumnTitle(columnAt(section)));
}

bool PlayerSortProxy::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    // With another source model, or two different columns, Qt's own comparison decides.
    const auto *model = qobject_cast<const PlayerTableModel *>(sourceModel());
    if (!model || left.column() != right.column())
        return QSortFilterProxyModel::lessThan(left, right);
    const PlayerColumn column = columnAt(left.column());
    return playerValueLess(column, model->rows()[static_cast<std::size_t>(left.row())].value(column),
                           model->rows()[static_cast<std::size_t>(right.row())].value(column));
}

} // namespace vx
