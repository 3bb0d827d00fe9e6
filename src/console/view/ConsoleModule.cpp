/*
 * Builds the console page, hands its widgets to the controller and then wires their signals back
 * to it.
 */
#include "console/view/ConsoleModule.h"

#include "console/view/ConsoleInputLine.h"
#include "console/view/ConsoleOutputWidget.h"
#include "console/view/ConsoleView.h"
#include "console/view/HistoryStepper.h"

namespace vx {

// m_view is declared before m_controller, so the widgets exist when the controller receives them.
ConsoleModule::ConsoleModule(CoDServer &server, ModuleWindow &window, TabView *tabs)
    : m_view(new ConsoleView), m_controller(server, *m_view->output(), *m_view->input(), *m_view->stepper(), tabs)
{
    window.setTabPage(MainTab::Console, m_view);
    m_view->attach(m_controller);
}

ConsoleModule::~ConsoleModule() = default;

} // namespace vx
