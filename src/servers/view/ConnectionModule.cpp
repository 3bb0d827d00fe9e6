#include "servers/view/ConnectionModule.h"

#include "servers/view/ConnectionAreaWidget.h"

namespace vx {

ConnectionModule::ConnectionModule(ConnectionAreaWidget &area, ServerLink &server, SavedServerStore &store,
                                   Preferences &preferences, ModuleWindow &window)
    : m_area(area), m_controller(area, server, store, preferences)
{
    // The Server menu is the window's first, with Quit at its end.
    area.addCommands(window.commandMenu(QStringLiteral("&Server")));
    area.attach(m_controller);
}

ConnectionModule::~ConnectionModule() = default;

void ConnectionModule::preferenceChanged(const std::string &key)
{
    if (key == ConnectionController::kWebPageKey)
        m_controller.webPageAddressChanged();
}

} // namespace vx
