#pragma once

#include "connection/ConnectionViews.h"

#include <QAbstractSpinBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>

namespace vx {

// The console's input line; Return sends what it holds. Up and Down step the
// history stepper, so recalling from here follows the stepper's rules.
class ConsoleInputLine final : public QLineEdit, public ConsoleInputView {
    Q_OBJECT
public:
    explicit ConsoleInputLine(QWidget *parent = nullptr) : QLineEdit(parent) {}

    std::string text() const override { return QLineEdit::text().toStdString(); }
    void setText(const std::string &text) override { QLineEdit::setText(QString::fromStdString(text)); }

    void setHistoryStepper(QAbstractSpinBox *stepper) { m_stepper = stepper; }

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        const bool up = event->key() == Qt::Key_Up;
        if (m_stepper && event->modifiers() == Qt::NoModifier && (up || event->key() == Qt::Key_Down)) {
            // Up goes to older commands, as the stepper's up arrow does.
            m_stepper->stepBy(up ? 1 : -1);
            event->accept();
            return;
        }
        QLineEdit::keyPressEvent(event);
    }

private:
    QPointer<QAbstractSpinBox> m_stepper;
};

} // namespace vx
