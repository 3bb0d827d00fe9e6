#pragma once

#include "base/Observers.h"

#include <string>

namespace vx {

class CoDServer;
class ConsoleInputView;
class ConsoleOutputView;
class HistoryStepperView;
class TabView;

// The Console tab's behaviour: Return in the input line sends what it holds,
// the stepper recalls earlier commands, and the output follows the
// connection's console log.
class ConsoleController final {
public:
    // `tabs` may be absent; with it, the playlist shortcut shows the Console tab.
    ConsoleController(CoDServer &server, ConsoleOutputView &output, ConsoleInputView &input,
                      HistoryStepperView &stepper, TabView *tabs = nullptr);
    ~ConsoleController();
    ConsoleController(const ConsoleController &) = delete;
    ConsoleController &operator=(const ConsoleController &) = delete;

    // The input line's action (Return).
    void consoleInputDidChange();
    // The stepper's action: 0 recalls the newest command, -1 empties the line.
    void consoleHistoryStepperChanged();

private:
    CoDServer &m_server;
    ConsoleOutputView &m_output;
    ConsoleInputView &m_input;
    HistoryStepperView &m_stepper;
    TabView *m_tabs;
    // True while the stepper writes into the input line.
    bool m_suppressCommandSending = false;
    SubscriptionId m_appended;
    SubscriptionId m_cleared;
    SubscriptionId m_historyChanged;
};

} // namespace vx
