/*
 * Lays out the console page and forwards its signals. The constructor builds the widgets without a
 * controller; attach connects one later, which has to happen once, as a second call would make
 * each signal arrive twice.
 */
#include "console/view/ConsoleView.h"

#include "connection/ConsoleController.h"
#include "console/view/ConsoleInputLine.h"
#include "console/view/ConsoleOutputWidget.h"
#include "console/view/HistoryStepper.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace vx {

ConsoleView::ConsoleView(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);

    m_output = new ConsoleOutputWidget;
    m_output->setAccessibleName(QStringLiteral("Console output"));
    layout->addWidget(m_output, 1);

    m_input = new ConsoleInputLine;
    m_input->setAccessibleName(QStringLiteral("Console command"));
    m_input->setPlaceholderText(QStringLiteral("Console command; Return sends it"));
    // The output has to exist by now, since the input line borrows its font.
    m_input->setFont(m_output->font());
    m_stepper = new HistoryStepper;
    m_input->setHistoryStepper(m_stepper);
    m_stepper->setAccessibleName(QStringLiteral("Command history"));
    m_stepper->setToolTip(QStringLiteral("Recall an earlier command: 0 is the newest, -1 empties the line"));
    auto *history = new QLabel(QStringLiteral("&History:"));
    // The buddy makes the label's shortcut, Alt+H, move the focus to the stepper.
    history->setBuddy(m_stepper);
    auto *row = new QHBoxLayout;
    row->addWidget(m_input, 1);
    row->addWidget(history);
    row->addWidget(m_stepper);
    layout->addLayout(row);

    setTabOrder(m_output, m_input);
    setTabOrder(m_input, m_stepper);
}

void ConsoleView::attach(ConsoleController &controller)
{
    // The controller is held by reference and must live as long as these controls can signal.
    connect(m_input, &QLineEdit::returnPressed, this, [&controller] { controller.consoleInputDidChange(); });
    // HistoryStepper blocks its signals while the program sets a value, so the controller's own
    // updates do not come back here.
    connect(m_stepper, &QSpinBox::valueChanged, this, [&controller] { controller.consoleHistoryStepperChanged(); });
}

} // namespace vx
