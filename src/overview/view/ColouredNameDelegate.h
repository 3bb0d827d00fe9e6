#pragma once

#include <QStyledItemDelegate>

namespace vx {

// Draws a cell's coloured text (the model's coloured-name role) in the
// colours the game draws it in; the selection's background as usual.
class ColouredNameDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    ColouredNameDelegate(int colouredRole, QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    int m_role;
};

} // namespace vx
