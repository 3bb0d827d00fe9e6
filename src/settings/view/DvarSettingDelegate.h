#pragma once

#include <QStyledItemDelegate>

namespace vx {

// Draws and edits the value cells of a settings outline. A check-box cell
// toggles on a click anywhere in it, or on Space; the model then sends the
// opposite of the cached value. Text cells are edited in a line edit whose
// text the model validates when it is committed.
class DvarSettingDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
};

} // namespace vx
