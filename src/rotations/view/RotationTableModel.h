/*
 * Shows a rotation store's editing list in Qt table views without keeping a copy of it. Reads go
 * straight to the store, while cell edits and dropped rows are handed to it as requests. The
 * store's change notice comes back as a model reset, which makes the views read everything again.
 * The store has to outlive the model, whose destructor still unsubscribes from it.
 */
#pragma once

#include "rotations/RotationStore.h"

#include <QAbstractTableModel>
#include <QDataStream>
#include <QIODevice>
#include <QMimeData>

namespace vx {

// The editing list of a rotation store as a table: one column per entry
// field, titled after its element. Rows move by dragging; kinds whose
// entries are edited in place get editable cells. The store stays the one
// owner of the list; the model only resets when the store says it changed.
template <typename Traits>
class RotationTableModel final : public QAbstractTableModel {
public:
    static constexpr const char *kRowsMimeType = "application/x-vantorelix-rotation-rows";

    explicit RotationTableModel(RotationStore<Traits> &store, QObject *parent = nullptr)
        : QAbstractTableModel(parent), m_store(store)
    {
        // A reset clears the views' selection and current cell, so code that wants a row to stay
        // selected must select it again after the change.
        m_subscription = m_store.changed().subscribe([this] {
            beginResetModel();
            endResetModel();
        });
    }
    ~RotationTableModel() override { m_store.changed().unsubscribe(m_subscription); }

    int rowCount(const QModelIndex &parent = {}) const override
    {
        // A valid parent is a cell, and cells have no children; a table model must answer 0 for
        // them.
        return parent.isValid() ? 0 : static_cast<int>(m_store.editingList().size());
    }
    int columnCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(Traits::kFields.size());
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
            return {};
        const auto &entry = m_store.editingList().at(std::size_t(index.row()));
        // Each column holds a pointer to a member of the entry, so the column number alone picks
        // the field to read.
        return QString::fromStdString(entry.*Traits::kFields[std::size_t(index.column())].member);
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
            section >= columnCount())
            return QAbstractTableModel::headerData(section, orientation, role);
        QString title = QString::fromLatin1(Traits::kFields[std::size_t(section)].element);
        title[0] = title[0].toUpper();
        return title;
    }

    bool setData(const QModelIndex &index, const QVariant &value, int role) override
    {
        if (!Traits::kInPlaceEditsMarkUnsaved || !index.isValid() || role != Qt::EditRole)
            return false;
        // This is a copy, so the list itself changes only through replaceEntry.
        auto entry = m_store.editingList().at(std::size_t(index.row()));
        entry.*Traits::kFields[std::size_t(index.column())].member = value.toString().toStdString();
        m_store.replaceEntry(std::size_t(index.row()), entry);
        return true;
    }

    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        // The invalid index accepts drops too, which lets rows be dropped in the empty space below
        // the last one.
        Qt::ItemFlags f = QAbstractTableModel::flags(index) | Qt::ItemIsDropEnabled;
        if (index.isValid()) {
            f |= Qt::ItemIsDragEnabled;
            if (Traits::kInPlaceEditsMarkUnsaved)
                f |= Qt::ItemIsEditable;
        }
        return f;
    }

    Qt::DropActions supportedDropActions() const override { return Qt::MoveAction; }
    QStringList mimeTypes() const override { return {QString::fromLatin1(kRowsMimeType)}; }

    QMimeData *mimeData(const QModelIndexList &indexes) const override
    {
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        QList<int> rows;
        // A selected row arrives as one index per column, so three selected cells of row 2 must
        // still give a single 2.
        for (const QModelIndex &index : indexes)
            if (index.isValid() && !rows.contains(index.row()))
                rows.append(index.row());
        out << rows;
        auto *mime = new QMimeData;
        mime->setData(QString::fromLatin1(kRowsMimeType), bytes);
        return mime;
    }

    // The store moves the rows itself; false tells the view not to remove
    // any source rows afterwards.
    bool dropMimeData(const QMimeData *mime, Qt::DropAction action, int row, int, const QModelIndex &parent) override
    {
        if (action != Qt::MoveAction || !mime->hasFormat(QString::fromLatin1(kRowsMimeType)))
            return false;
        QDataStream in(mime->data(QString::fromLatin1(kRowsMimeType)));
        QList<int> rows;
        in >> rows;
        // Qt passes row -1 when the drop is not between rows. With five rows, a drop between rows
        // 1 and 2 gives 2, one onto row 3 gives 3, and one in the empty space gives 5, the end.
        const int before = row >= 0 ? row : parent.isValid() ? parent.row() : rowCount();
        std::vector<std::size_t> moved;
        // A negative number would turn into a huge index when converted to size_t.
        for (int r : rows)
            if (r >= 0)
                moved.push_back(std::size_t(r));
        m_store.moveEntries(moved, std::size_t(before));
        return false;
    }

private:
    RotationStore<Traits> &m_store;
    SubscriptionId m_subscription = 0;
};

} // namespace vx
