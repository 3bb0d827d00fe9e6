#pragma once

#include <memory>
#include <string>

namespace vx {

class Alerts;
class BackgroundWorker;
class CoDMapRotation;
class BlockingWait;
class CoDMessageRotation;
class CoDServer;
class ConnectionAreaWidget;
class ConnectionController;
class ConsoleView;
class HelpMenu;
class MainWindow;
class PasswordVault;
class Paths;
class Preferences;
class Scheduler;

// The program's one object graph above the platform services: the server
// connection, the catalogs, the window and the modules of its tabs.
// main() builds it over the Qt services; the window's tests over fakes.
class ConsoleProgram final {
public:
    // With a wait, every exchange made on the main thread runs through it
    // and the window keeps drawing; without one, exchanges block. Without a
    // worker, the program makes its own for loading config files. Without a
    // vault the saved passwords stay in the saved servers file.
    ConsoleProgram(Alerts &alerts, Scheduler &scheduler, Preferences &preferences, Paths &paths,
                   BlockingWait *wait = nullptr, BackgroundWorker *worker = nullptr, PasswordVault *vault = nullptr);
    ~ConsoleProgram();
    ConsoleProgram(const ConsoleProgram &) = delete;
    ConsoleProgram &operator=(const ConsoleProgram &) = delete;

    // Every preference default; registered before anything reads one.
    static void registerPreferenceDefaults(Preferences &preferences);

    MainWindow &window();
    CoDServer &server();
    ConnectionController &connection();
    // The connection area above the tabs.
    ConnectionAreaWidget &connectionArea();
    // The Console tab's page.
    ConsoleView &console();
    HelpMenu &help();
    CoDMapRotation &mapRotation();
    CoDMessageRotation &messageRotation();

private:
    struct Parts;
    std::unique_ptr<Parts> m_parts;
};

} // namespace vx
