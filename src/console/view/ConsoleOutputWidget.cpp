#include "console/view/ConsoleOutputWidget.h"

#include <QFontDatabase>
#include <QScrollBar>
#include <QTextCursor>

#include <string_view>

namespace vx {

ConsoleOutputWidget::ConsoleOutputWidget(QWidget *parent) : QPlainTextEdit(parent)
{
    setReadOnly(true);
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setUndoRedoEnabled(false);
    setMaximumBlockCount(kMaxLines);
}

void ConsoleOutputWidget::appendText(const std::string &text)
{
    QScrollBar *bar = verticalScrollBar();
    const bool atEnd = bar->value() >= bar->maximum();
    // A cursor of our own: the administrator's selection stays as it is.
    // Only the lines that would stay are handed to the document.
    std::string_view shown(text);
    std::size_t lineFeeds = 0;
    for (std::size_t i = shown.size(); i-- > 0;)
        if (shown[i] == '\n' && ++lineFeeds == static_cast<std::size_t>(kMaxLines)) {
            shown.remove_prefix(i + 1);
            break;
        }
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    // Every piece starts on a line of its own, whatever ended the last one.
    if (!cursor.atBlockStart() && !shown.empty())
        cursor.insertText(QStringLiteral("\n"));
    cursor.insertText(QString::fromUtf8(shown.data(), static_cast<qsizetype>(shown.size())));
    if (atEnd)
        bar->setValue(bar->maximum());
}

void ConsoleOutputWidget::clear() { QPlainTextEdit::clear(); }

} // namespace vx
