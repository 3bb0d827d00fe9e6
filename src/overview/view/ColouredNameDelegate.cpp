/*
 * Paints a cell in two passes. The style first draws the item with its text removed, then a
 * QTextDocument draws the HTML made from the string under the role given to the constructor. When
 * that string is empty, the cell stays without text.
 */
#include "overview/view/ColouredNameDelegate.h"

#include "rotations/view/ColouredText.h"

#include <QApplication>
#include <QColor>
#include <QPainter>
#include <QTextDocument>

namespace vx {

ColouredNameDelegate::ColouredNameDelegate(int colouredRole, QObject *parent)
    : QStyledItemDelegate(parent), m_role(colouredRole)
{
}

void ColouredNameDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    const QString coloured = index.data(m_role).toString();
    // The cell without its text, then the text in its colours.
    item.text.clear();
    QStyle *style = item.widget ? item.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &item, painter, item.widget);
    if (coloured.isEmpty())
        return;
    // The fill covers what the style drew, so a selected cell goes without it to keep its
    // highlight.
    if (!(item.state & QStyle::State_Selected))
        painter->fillRect(item.rect, QColor(QString::fromLatin1(kColouredTextBackground)));
    QTextDocument document;
    document.setDefaultFont(item.font);
    document.setDocumentMargin(0);
    document.setHtml(colouredTextHtml(coloured.toStdString()));
    const QRect area = style->subElementRect(QStyle::SE_ItemViewItemText, &item, item.widget);
    painter->save();
    // The clip is set before the translation because it is given in the cell's own coordinates.
    painter->setClipRect(area);
    painter->translate(area.left() + 2, area.top() + (area.height() - document.size().height()) / 2);
    document.drawContents(painter);
    painter->restore();
}

} // namespace vx
