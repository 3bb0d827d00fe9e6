#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <string>

namespace vx {

class CoDServer;
class ConnectionAreaWidget;
class ConnectionController;
class ConsoleView;
class Dialogs;
class HelpMenu;
class MainWindow;
struct SharedParts;

// One server session: its connection (`CoDServer`), the modules of every
// tab, its window with the connection area and the connection controller,
// built over the program's shared parts. Nothing in it knows how many
// sessions there are: what depends on that comes in as functions.
class ServerSession final {
public:
    struct Hooks {
        // Whether closing this window ends the program: only then are the
        // shared rotation stores asked about unsaved edits.
        std::function<bool()> closesProgram;
        // "Open in New Window" on a saved server.
        std::function<void(const std::string &label)> openServer;
        // Quit: the program closes every window.
        std::function<void()> quit;
    };

    ServerSession(SharedParts &shared, Hooks hooks);
    ~ServerSession();
    ServerSession(const ServerSession &) = delete;
    ServerSession &operator=(const ServerSession &) = delete;

    MainWindow &window();
    CoDServer &server();
    ConnectionController &connection();
    ConnectionAreaWidget &connectionArea();
    ConsoleView &console();
    HelpMenu &help();
    // The sheets over this window.
    Dialogs &dialogs();

    // The saved label of the present connection, or host:port for a typed
    // one; empty while not connected. The window's title and the Window
    // menu name the session by it.
    QString serverTitle() const;
    // The label of the present connection (the controller's); empty while not connected.
    std::string connectedLabel() const;

    // A preference changed: what can follow it in this window does.
    void preferenceChanged(const std::string &key);

private:
    struct Parts;
    std::unique_ptr<Parts> m_parts;
};

} // namespace vx
