/*
 * Shows the editing list to Qt's views without keeping a copy: data() asks the list for the row on
 * every call. Changes made elsewhere reach listChanged(), which resets the model. Edits and moves
 * made here set m_changingList around the call to the list and tell the views exactly what changed
 * instead. A drop is worked out as a new order and then carried out through moveEntry(), one row
 * at a time. Rows are plain positions, so they hold only until the list changes.
 */
#include "rotations/view/MessageTableModel.h"

#include "rotations/MessageEditingList.h"
#include "rotations/MessageRotationPlayer.h"
#include "rotations/view/PlaceholderNote.h"

#include <QColor>
#include <QFont>
#include <QMimeData>

#include <algorithm>
#include <numeric>
#include <set>
#include <vector>

namespace vx {

MessageTableModel::MessageTableModel(MessageEditingList &list, QObject *parent)
    : QAbstractTableModel(parent), m_list(list)
{
    m_subscription = m_list.subscribeChanges([this] { listChanged(); });
}

// The list would otherwise go on calling into a model that no longer exists.
MessageTableModel::~MessageTableModel() { m_list.unsubscribeChanges(m_subscription); }

void MessageTableModel::listChanged()
{
    // setData() and moveEntry() announce their own changes. A reset on top would cost the views
    // their selection and, during a move, would fall between beginMoveRows() and endMoveRows().
    if (m_changingList)
        return;
    // Another rotation, an added or removed entry: the rows are read afresh.
    beginResetModel();
    endResetModel();
}

void MessageTableModel::setBroadcastRow(int row)
{
    if (row == m_broadcastRow)
        return;
    const int old = m_broadcastRow;
    m_broadcastRow = row;
    // Both the row that loses the mark and the one that gains it are redrawn. Either can be -1,
    // and the old one can lie past the end once rows were removed. Going from -1 to 2 redraws row
    // 2 alone.
    for (const int changed : {old, row})
        if (changed >= 0 && changed < rowCount())
            emit dataChanged(index(changed, 0), index(changed, columnCount() - 1));
}

// Here `to` is the final position, while Qt counts with the row still in its old place. Moving 1
// to 3 is therefore announced with destination 4, and moving 3 to 1 with destination 1.
bool MessageTableModel::moveEntry(int from, int to)
{
    const int count = rowCount();
    if (from < 0 || to < 0 || from >= count || to >= count)
        return false;
    // beginMoveRows() refuses a row moved onto itself, so this case is answered as done before Qt
    // is asked.
    if (from == to)
        return true;
    // Qt names the destination as the row the moved one goes before.
    if (!beginMoveRows({}, from, from, {}, to > from ? to + 1 : to))
        return false;
    // Raised only around the list's own call, after Qt has been told that the move begins.
    m_changingList = true;
    m_list.moveRow(static_cast<std::size_t>(from), static_cast<std::size_t>(to));
    m_changingList = false;
    endMoveRows();
    return true;
}

// A duration is kept as text and judged by the player's own parser, so the table's warning agrees
// with what the player can read. The row must be in range.
bool MessageTableModel::durationCounts(int row) const
{
    return MessageRotationPlayer::durationSeconds(m_list.row(static_cast<std::size_t>(row)).duration).has_value();
}

QString MessageTableModel::placeholderNote(int row) const
{
    return unknownPlaceholderNote(QString::fromStdString(m_list.row(static_cast<std::size_t>(row)).message));
}

int MessageTableModel::rowCount(const QModelIndex &parent) const
{
    // A table has no child rows, so a valid parent has none.
    return parent.isValid() ? 0 : static_cast<int>(m_list.count());
}

int MessageTableModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : 2; }

QVariant MessageTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const bool broadcasting = index.row() == m_broadcastRow;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: {
        // The editor gets the same text as the cell, with colour codes and placeholders
        // unreplaced.
        const MessageRow row = m_list.row(static_cast<std::size_t>(index.row()));
        const std::string &text = index.column() == int(MessageColumn::Message) ? row.message : row.duration;
        return QString::fromStdString(text);
    }
    case Qt::FontRole:
        if (broadcasting) {
            QFont font;
            font.setBold(true);
            return font;
        }
        return {};
    case Qt::BackgroundRole:
        return broadcasting ? QVariant(QColor(255, 228, 150)) : QVariant();
    case Qt::ForegroundRole:
        // The two warnings are tested before the broadcast colour, so a faulty cell stays red even
        // in the highlighted row.
        if (index.column() == int(MessageColumn::Duration) && !durationCounts(index.row()))
            return QColor(Qt::red);
        if (index.column() == int(MessageColumn::Message) && !placeholderNote(index.row()).isEmpty())
            return QColor(Qt::red);
        // The highlight is a fixed light yellow, on which the light text of a dark palette would
        // be hard to read.
        return broadcasting ? QVariant(QColor(Qt::black)) : QVariant();
    case Qt::ToolTipRole:
        if (index.column() == int(MessageColumn::Duration) && !durationCounts(index.row()))
            return tr("Not a number of seconds: the rotation stays on this message until it is stopped.");
        if (index.column() == int(MessageColumn::Message))
            if (const QString note = placeholderNote(index.row()); !note.isEmpty())
                return note;
        return {};
    case Qt::TextAlignmentRole:
        if (index.column() == int(MessageColumn::Duration))
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    default:
        return {};
    }
}

bool MessageTableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::EditRole || index.row() >= rowCount())
        return false;
    const auto row = static_cast<std::size_t>(index.row());
    // Stored as typed, without a check: a duration that does not count is accepted and then drawn
    // red.
    const std::string text = value.toString().toStdString();
    m_changingList = true;
    if (index.column() == int(MessageColumn::Message))
        m_list.setMessage(row, text);
    else
        m_list.setDuration(row, text);
    m_changingList = false;
    // Sent without a list of roles, which means all of them, so the red colour and the tooltip are
    // refreshed along with the text.
    emit dataChanged(index, index);
    return true;
}

QVariant MessageTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    return section == int(MessageColumn::Message) ? tr("Message") : tr("Duration (s)");
}

Qt::ItemFlags MessageTableModel::flags(const QModelIndex &index) const
{
    // Drops land between rows, never on one.
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsDragEnabled;
}

Qt::DropActions MessageTableModel::supportedDropActions() const { return Qt::MoveAction; }

QStringList MessageTableModel::mimeTypes() const { return {QString::fromLatin1(kRowMimeType)}; }

QMimeData *MessageTableModel::mimeData(const QModelIndexList &indexes) const
{
    // A selected row arrives once per column. The set leaves one number per row, in ascending
    // order: rows 2 and 0 with both columns selected become "0,2".
    std::set<int> rows;
    for (const QModelIndex &index : indexes)
        rows.insert(index.row());
    // Without data the view starts no drag.
    if (rows.empty())
        return nullptr;
    QStringList numbers;
    for (const int row : rows)
        numbers.append(QString::number(row));
    auto *data = new QMimeData;
    data->setData(QString::fromLatin1(kRowMimeType), numbers.join(QLatin1Char(',')).toLatin1());
    return data;
}

bool MessageTableModel::dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int, const QModelIndex &parent)
{
    if (action != Qt::MoveAction || !data || !data->hasFormat(QString::fromLatin1(kRowMimeType)))
        return false;
    const int count = rowCount();
    std::vector<int> dragged;
    for (const QByteArray &number : data->data(QString::fromLatin1(kRowMimeType)).split(',')) {
        bool ok = false;
        const int from = number.toInt(&ok);
        // One bad number rejects the whole drop, before any row has moved.
        if (!ok || from < 0 || from >= count)
            return false;
        dragged.push_back(from);
    }
    // Dropped below the last row, or onto a row: before `before`.
    const int before = std::clamp(row >= 0 ? row : (parent.isValid() ? parent.row() : count), 0, count);

    // The order wanted, as original positions: the dragged rows together,
    // in their order, where the drop fell among the others.
    std::vector<int> wanted;
    // Runs to count itself, so that a drop below the last row still finds its place. With five
    // rows, 1 and 3 dragged and `before` 4, the result is 0, 2, 1, 3, 4.
    for (int i = 0; i <= count; ++i) {
        if (i == before)
            wanted.insert(wanted.end(), dragged.begin(), dragged.end());
        if (i < count && std::find(dragged.begin(), dragged.end(), i) == dragged.end())
            wanted.push_back(i);
    }
    // Reached one move at a time, so that the views keep their rows.
    std::vector<int> current(static_cast<std::size_t>(count));
    std::iota(current.begin(), current.end(), 0);
    // Positions before `target` are already final, so a row is only ever pulled upwards. In the
    // example above a single move, 2 to 1, gives the whole order.
    for (int target = 0; target < count; ++target) {
        const auto at = std::find(current.begin(), current.end(), wanted[std::size_t(target)]);
        const int from = int(at - current.begin());
        if (from == target)
            continue;
        moveEntry(from, target);
        // Copied first, because erase() invalidates the iterator. `current` then repeats the move
        // just made in the model, to keep later positions right.
        const int moved = *at;
        current.erase(at);
        current.insert(current.begin() + target, moved);
    }
    // The move is done; false keeps the view from removing the dragged rows
    // as if they had been copied elsewhere.
    return false;
}

} // namespace vx
