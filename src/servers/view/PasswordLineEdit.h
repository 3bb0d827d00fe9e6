#pragma once

#include "connection/ConnectionViews.h"

#include <QLineEdit>

namespace vx {

// A password field whose text never shows.
class PasswordLineEdit final : public QLineEdit, public PasswordFieldView {
    Q_OBJECT
public:
    explicit PasswordLineEdit(QWidget *parent = nullptr) : QLineEdit(parent) { setEchoMode(QLineEdit::Password); }

    void setText(const std::string &text) override { QLineEdit::setText(QString::fromStdString(text)); }
};

} // namespace vx
