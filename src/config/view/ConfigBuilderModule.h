#pragma once

#include "base/Observers.h"
#include "config/ConfigFileWriter.h"
#include "config/ConfigLoader.h"
#include "modules/WindowModule.h"

#include <atomic>
#include <functional>

namespace vx {

class BackgroundWorker;
class ConfigBuilderView;
struct Catalogs;
struct ModuleServices;

// The Config Builder tab: the writer that saves the chosen settings and the
// loader that sends a file's settings on the background worker. The page
// follows the tab bar's notices (its rows are selected the second time it is
// shown); after a load, `loaded` has the other tabs read the server again.
// Load is there only while a server is connected: the module follows the
// connection's phases.
class ConfigBuilderModule final : public WindowModule {
public:
    ConfigBuilderModule(const ModuleServices &services, Catalogs &catalogs, ModuleWindow &window,
                        std::function<void()> loaded);
    ~ConfigBuilderModule() override;
    ConfigBuilderModule(const ConfigBuilderModule &) = delete;
    ConfigBuilderModule &operator=(const ConfigBuilderModule &) = delete;

    MainTab firstTab() const override { return MainTab::ConfigBuilder; }

private:
    ModuleWindow &m_window;
    BackgroundWorker &m_worker;
    ConfigBuilderView *m_view; // the window's
    ConfigFileWriter m_writer;
    ConfigLoader m_loader;
    // A load's job is on the worker; it ends even when the program is
    // shutting down, since waiting for the main thread then returns at once.
    std::atomic<bool> m_running{false};
    SubscriptionId m_tabShown = 0;
};

} // namespace vx
