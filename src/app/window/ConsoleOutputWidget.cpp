/*
 * Appends console text at the end of the document, scrolling along only if the view already stood
 * at its end.
 */
#include "app/window/ConsoleOutputWidget.h"

#include <QFontDatabase>
#include <QScrollBar>
#include <QTextCursor>

namespace vx {

ConsoleOutputWidget::ConsoleOutputWidget(QWidget *parent) : QPlainTextEdit(parent)
{
    setReadOnly(true);
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setUndoRedoEnabled(false);
}

void ConsoleOutputWidget::appendText(const std::string &text)
{
    QScrollBar *bar = verticalScrollBar();
    // Read before the insert can raise the maximum: at 500 of 500 the view follows, at 300 it
    // stays.
    const bool atEnd = bar->value() >= bar->maximum();
    // A cursor of our own: the administrator's selection stays as it is.
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(QString::fromStdString(text));
    if (atEnd)
        bar->setValue(bar->maximum());
}

// Qualified, or the override would call itself without end.
void ConsoleOutputWidget::clear() { QPlainTextEdit::clear(); }

} // namespace vx
