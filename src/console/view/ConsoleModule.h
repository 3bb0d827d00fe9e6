#pragma once

#include "connection/ConsoleController.h"
#include "modules/WindowModule.h"

namespace vx {

class CoDServer;
class ConsoleView;
class TabView;

// The Console tab: the server's console log, the command line and its
// history. It reads the connection's own console log, so it is built on the
// connection itself. With `tabs`, the playlist shortcut shows the tab it changed.
class ConsoleModule final : public WindowModule {
public:
    ConsoleModule(CoDServer &server, ModuleWindow &window, TabView *tabs);
    ~ConsoleModule() override;
    ConsoleModule(const ConsoleModule &) = delete;
    ConsoleModule &operator=(const ConsoleModule &) = delete;

    MainTab firstTab() const override { return MainTab::Console; }

    ConsoleView &view() { return *m_view; }

private:
    ConsoleView *m_view; // the window's
    ConsoleController m_controller;
};

} // namespace vx
