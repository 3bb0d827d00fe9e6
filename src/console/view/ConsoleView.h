#pragma once

#include <QWidget>

namespace vx {

class ConsoleController;
class ConsoleInputLine;
class ConsoleOutputWidget;
class HistoryStepper;

// The Console tab's page: the output, the input line and the history
// stepper. Its controls only call the console controller.
class ConsoleView final : public QWidget {
    Q_OBJECT
public:
    explicit ConsoleView(QWidget *parent = nullptr);

    void attach(ConsoleController &controller);

    ConsoleOutputWidget *output() const { return m_output; }
    ConsoleInputLine *input() const { return m_input; }
    HistoryStepper *stepper() const { return m_stepper; }

private:
    ConsoleOutputWidget *m_output = nullptr;
    ConsoleInputLine *m_input = nullptr;
    HistoryStepper *m_stepper = nullptr;
};

} // namespace vx
