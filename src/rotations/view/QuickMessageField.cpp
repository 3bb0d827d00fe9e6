/*
 * Adds a colour section to the line edit's standard context menu, where each item shows a swatch
 * and puts its code into the text.
 */
#include "rotations/view/QuickMessageField.h"

#include "rotations/MessageColours.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPainter>
#include <QPixmap>

namespace vx {

namespace {

QIcon swatch(std::uint32_t rgb)
{
    QPixmap pixmap(12, 12);
    pixmap.fill(QColor::fromRgb(rgb));
    QPainter painter(&pixmap);
    painter.setPen(Qt::darkGray);
    // A one-pixel pen draws one pixel beyond the given width, so 11 puts the frame on the last
    // column of the 12-pixel square.
    painter.drawRect(0, 0, 11, 11);
    return QIcon(pixmap);
}

} // namespace

QuickMessageField::QuickMessageField(QWidget *parent) : QLineEdit(parent) {}

QMenu *QuickMessageField::createColourContextMenu()
{
    QMenu *menu = createStandardContextMenu();
    menu->addSeparator();
    for (const MessageColour &colour : messageColours()) {
        // The text after the tab is drawn where a shortcut would be: the code itself.
        const QString title = QString::fromUtf8(colour.title) + QLatin1Char('\t') +
                              QString::fromStdString(colourCode(colour.tag));
        QAction *item = menu->addAction(swatch(colour.rgb), title);
        item->setData(colour.tag);
        connect(item, &QAction::triggered, this, [this, tag = colour.tag] { insertColorCode(tag); });
    }
    return menu;
}

// Like typing, insert() replaces a selection and respects the field's maximum length and
// validator.
void QuickMessageField::insertColorCode(int tag) { insert(QString::fromStdString(colourCode(tag))); }

void QuickMessageField::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu *menu = createColourContextMenu();
    // popup() returns at once, so the menu must outlive this call and delete itself when closed.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

} // namespace vx
