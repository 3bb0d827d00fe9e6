#pragma once

#include "base/Observers.h"

#include <QAbstractTableModel>

namespace vx {

class MessageEditingList;

enum class MessageColumn { Message = 0, Duration = 1 };

// The message editing list as an editable table: both columns are edited in
// place, and rows are reordered by dragging or moveEntry(). One row can be
// marked as the one being broadcast.
class MessageTableModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr const char *kRowMimeType = "application/x-vantorelix-message-row";

    explicit MessageTableModel(MessageEditingList &list, QObject *parent = nullptr);
    ~MessageTableModel() override;

    // The row drawn as being broadcast; -1 for none.
    void setBroadcastRow(int row);
    int broadcastRow() const { return m_broadcastRow; }

    // Moves one row so that it ends up at `to`; false when either is outside.
    bool moveEntry(int from, int to);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    Qt::DropActions supportedDropActions() const override;
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    bool dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                      const QModelIndex &parent) override;

private:
    void listChanged();
    bool durationCounts(int row) const;
    // The note on the row's unknown placeholders; empty when it has none.
    QString placeholderNote(int row) const;

    MessageEditingList &m_list;
    SubscriptionId m_subscription = 0;
    // Set while this model changes the list itself and has told its views.
    bool m_changingList = false;
    int m_broadcastRow = -1;
};

} // namespace vx
