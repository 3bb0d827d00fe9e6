#pragma once

#include <QLineEdit>

class QMenu;

namespace vx {

// The quick message field: its context menu ends with the game's ten
// colours, each inserting its code at the insertion point as if typed.
class QuickMessageField final : public QLineEdit {
    Q_OBJECT
public:
    explicit QuickMessageField(QWidget *parent = nullptr);

    // The standard editing menu followed by the colour items; the caller owns it.
    QMenu *createColourContextMenu();
    void insertColorCode(int tag);

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;
};

} // namespace vx
