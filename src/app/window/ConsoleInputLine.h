#pragma once

#include "connection/ConnectionViews.h"

#include <QLineEdit>

namespace vx {

// The console's input line; Return sends what it holds.
class ConsoleInputLine final : public QLineEdit, public ConsoleInputView {
    Q_OBJECT
public:
    explicit ConsoleInputLine(QWidget *parent = nullptr) : QLineEdit(parent) {}

    std::string text() const override { return QLineEdit::text().toStdString(); }
    void setText(const std::string &text) override { QLineEdit::setText(QString::fromStdString(text)); }
};

} // namespace vx
