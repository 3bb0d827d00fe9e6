#pragma once

#include "modules/WindowModule.h"
#include "servers/ConnectionController.h"

namespace vx {

class ConnectionAreaWidget;
class Preferences;
class SavedServerStore;
class ServerLink;

// The connection area's module: the area above the tabs (the window shows
// it from its start, so it is handed in), the connection controller on it,
// and the Server menu's connection commands.
class ConnectionModule final : public WindowModule {
public:
    ConnectionModule(ConnectionAreaWidget &area, ServerLink &server, SavedServerStore &store, Preferences &preferences,
                     ModuleWindow &window);
    ~ConnectionModule() override;
    ConnectionModule(const ConnectionModule &) = delete;
    ConnectionModule &operator=(const ConnectionModule &) = delete;

    // It has no tab: it sits above them all, so its commands come first.
    MainTab firstTab() const override { return MainTab::Console; }
    // The web page address: the button shows or hides.
    void preferenceChanged(const std::string &key) override;

    ConnectionController &controller() { return m_controller; }
    ConnectionAreaWidget &area() { return m_area; }

private:
    ConnectionAreaWidget &m_area;
    ConnectionController m_controller;
};

} // namespace vx
