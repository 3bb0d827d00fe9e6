/*
 * Presents the overview's rows to Qt's views. The model holds only the labels, in the order last
 * shown; data() finds the row again by its label, so each cell shows what the overview holds when
 * asked. rowsChanged() compares the two label lists to choose between refreshing the cells and
 * resetting the table. The one edit, the tick under Notify, goes to the overview through
 * setData(). The overview must outlive the model, whose destructor still unsubscribes from it.
 */
#include "overview/view/OverviewTableModel.h"

#include "base/TextUtils.h"

#include <QBrush>
#include <QColor>
#include <QDateTime>

namespace vx {

namespace {

QString text(const std::string &value) { return QString::fromStdString(value); }

// "eu.example.org:28960 (192.0.2.1)" for a server saved by a host name: the
// name the administrator typed, found by the filter, and where it resolved.
QString addressText(const OverviewRow &row)
{
    const std::string typed = row.host + ":" + row.port;
    if (row.address == typed)
        return text(typed);
    const std::string resolved = row.address.substr(0, row.address.rfind(':'));
    return text(typed + " (" + resolved + ")");
}

} // namespace

OverviewTableModel::OverviewTableModel(ServerOverview &overview, DisplayName mapName, DisplayName gametypeName,
                                       QObject *parent)
    : QAbstractTableModel(parent), m_overview(overview), m_mapName(std::move(mapName)),
      m_gametypeName(std::move(gametypeName))
{
    // The labels are taken before subscribing, so the first report is compared with what the table
    // already shows.
    for (const auto &row : m_overview.rows())
        m_labels.push_back(row.label);
    m_subscription = m_overview.rowsChanged.subscribe([this] { rowsChanged(); });
}

OverviewTableModel::~OverviewTableModel() { m_overview.rowsChanged.unsubscribe(m_subscription); }

void OverviewTableModel::rowsChanged()
{
    std::vector<std::string> labels;
    for (const auto &row : m_overview.rows())
        labels.push_back(row.label);
    // Order counts as well as content, since a row number is a position in m_labels. The old
    // labels stay in place until beginResetModel() has told its listeners, because the window's
    // keepSelection() reads them then by the old row numbers.
    if (labels != m_labels) {
        beginResetModel();
        m_labels = std::move(labels);
        endResetModel();
        return;
    }
    // An empty table has no last cell to name. With three servers the range runs from (0, 0) to
    // (2, 11), the whole table.
    if (!m_labels.empty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1));
}

int OverviewTableModel::rowCount(const QModelIndex &parent) const
{
    // The table is flat: a valid parent is a cell, and cells have no children.
    return parent.isValid() ? 0 : static_cast<int>(m_labels.size());
}

int OverviewTableModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : ColumnCount; }

QString OverviewTableModel::playersText(const OverviewFacts &facts)
{
    QString shown = QStringLiteral("%1 / %2").arg(facts.players).arg(facts.maxPlayers);
    if (facts.bots > 0)
        shown += facts.bots == 1 ? tr(" (+1 bot)") : tr(" (+%1 bots)").arg(facts.bots);
    return shown;
}

QVariant OverviewTableModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    // While the window saves its selection before a reset, a label may already be gone from the
    // overview; such a row gives an empty value for every role.
    const OverviewRow *row = m_overview.row(m_labels[static_cast<std::size_t>(index.row())]);
    if (!row)
        return {};
    const OverviewFacts *facts = row->facts ? &*row->facts : nullptr;
    const auto column = static_cast<Column>(index.column());
    // Answered in every column, so whichever cell was activated or is current tells which server
    // it belongs to.
    if (role == kLabelRole)
        return text(row->label);
    if (role == Qt::BackgroundRole && row->lost)
        return QBrush(QColor(0xff, 0xc8, 0xc8));
    if (role == Qt::ForegroundRole && row->lost)
        return QBrush(QColor(0x80, 0x00, 0x00));
    if (role == Qt::CheckStateRole && column == Notify)
        return row->notifies ? Qt::Checked : Qt::Unchecked;
    if (role == Qt::TextAlignmentRole && (column == Reply || column == Players))
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    if (role == kColouredNameRole && column == Name)
        return facts ? text(facts->hostname) : QString();
    // The value's type decides how the proxy compares, so numbers must not be returned as text
    // here: as text, "100" would come before "20".
    if (role == kSortRole) {
        switch (column) {
        case Reply:
            // No reply sorts below a reply of 0 ms.
            return row->replyMilliseconds ? *row->replyMilliseconds : -1;
        case Players:
            // Players decide first and bots break ties: 14 players with 2 bots give 14002, still
            // below 15 players without bots at 15000. This holds while there are fewer than 1000
            // bots.
            return facts ? facts->players * 1000 + facts->bots : -1;
        case LastRead:
            return row->lastRead ? static_cast<qlonglong>(row->lastRead->time_since_epoch().count()) : 0;
        case Notify:
            return row->notifies;
        default:
            // Lower case, because the proxy compares text case-sensitively by default.
            return data(index, Qt::DisplayRole).toString().toLower();
        }
    }
    // Elsewhere the tool tip falls through to the cell's full display text, which helps where a
    // column is too narrow.
    if (role == Qt::ToolTipRole && column == State && !row->unreachable.empty())
        return text(row->unreachable);
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return {};
    switch (column) {
    case Label:
        return text(row->label);
    case Address:
        return addressText(*row);
    case State:
        return text(overviewStateText(*row));
    case Reply:
        if (!row->replyMilliseconds)
            return QString();
        // On a near network a server answers within the millisecond.
        return *row->replyMilliseconds < 1 ? tr("< 1 ms") : tr("%1 ms").arg(*row->replyMilliseconds);
    case Name:
        // The colour codes are removed here because the window's filter searches the display text;
        // the delegate gets them through kColouredNameRole.
        return facts ? text(stringByStrippingColorCodes(facts->hostname)) : QString();
    case Map:
        return facts && !facts->map.empty() ? text(m_mapName(facts->map)) : QString();
    case Gametype:
        return facts && !facts->gametype.empty() ? text(m_gametypeName(facts->gametype)) : QString();
    case Players:
        return facts ? playersText(*facts) : QString();
    case Ranked:
        return facts && facts->ranked ? tr("Ranked") : QString();
    case Playlist:
        if (!facts || !facts->playlistEnabled)
            return QString();
        return facts->playlist.empty() ? tr("On") : tr("Playlist %1").arg(text(facts->playlist));
    case LastRead:
        if (!row->lastRead)
            return QString();
        return QDateTime::fromSecsSinceEpoch(
                   std::chrono::duration_cast<std::chrono::seconds>(row->lastRead->time_since_epoch()).count())
            .toString(QStringLiteral("HH:mm:ss"));
    // Notify has a check box and no text. ColumnCount is listed only so that the switch names each
    // enumerator.
    case Notify:
    case ColumnCount:
        break;
    }
    return {};
}

bool OverviewTableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid) || index.column() != Notify || role != Qt::CheckStateRole)
        return false;
    // No copy of the tick is kept here; data() reads it back from the overview's row.
    m_overview.setNotifies(m_labels[static_cast<std::size_t>(index.row())],
                           value.value<Qt::CheckState>() == Qt::Checked);
    return true;
}

Qt::ItemFlags OverviewTableModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    // Without this flag the box would be drawn but would not react to a click.
    if (index.isValid() && index.column() == Notify)
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}

QVariant OverviewTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (static_cast<Column>(section)) {
    case Label:
        return tr("Server");
    case Address:
        return tr("Address");
    case State:
        return tr("State");
    case Reply:
        return tr("Reply");
    case Name:
        return tr("Name");
    case Map:
        return tr("Map");
    case Gametype:
        return tr("Gametype");
    case Players:
        return tr("Players");
    case Ranked:
        return tr("Ranked");
    case Playlist:
        return tr("Playlist");
    case LastRead:
        return tr("Last Read");
    case Notify:
        return tr("Notify");
    case ColumnCount:
        break;
    }
    return {};
}

} // namespace vx
