#pragma once

#include "connection/ConnectionViews.h"

#include <QSignalBlocker>
#include <QSpinBox>

namespace vx {

// The console's history stepper, from -1 (nothing recalled) up to the oldest
// command. Only the administrator's steps report a change: values set by the
// program change nothing else.
class HistoryStepper final : public QSpinBox, public HistoryStepperView {
    Q_OBJECT
public:
    explicit HistoryStepper(QWidget *parent = nullptr) : QSpinBox(parent) { setRange(-1, -1); }

    int value() const override { return QSpinBox::value(); }
    void setValue(int value) override
    {
        const QSignalBlocker quiet(this);
        QSpinBox::setValue(value);
    }
    void setMaximum(int maximum) override
    {
        const QSignalBlocker quiet(this);
        QSpinBox::setMaximum(std::max(maximum, -1));
    }
};

} // namespace vx
