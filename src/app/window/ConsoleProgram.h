#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QObject;
class QWidget;

namespace vx {

class Alerts;
class AsyncRecords;
class BackgroundWorker;
class CoDMapRotation;
class BlockingWait;
class CatalogData;
class CoDMessageRotation;
class CoDServer;
class DesktopNotifier;
class ConnectionAreaWidget;
class ConnectionController;
class ConsoleView;
class HelpMenu;
class MainWindow;
class PasswordVault;
class ProgramOverview;
class Paths;
class Preferences;
class SavedServerStore;
class Scheduler;
class ServerQueues;
class ServerSession;
struct SharedParts;

// The program's object graph above the platform services: the parts every
// window shares (the queues, the saved servers, the rotation stores, the
// records, the preferences' model) and any number of server sessions, each
// a window with every tab over its own connection. main() builds it over
// the Qt services; the window's tests over fakes. It starts with one session.
class ConsoleProgram final {
public:
    // With a wait, every exchange made on the main thread runs through it
    // and the window keeps drawing; without one, exchanges block. Without a
    // worker, the program makes its own for loading config files. Without a
    // vault the saved passwords stay in the saved servers file. Without a
    // notifier the overview's notices stay in its log.
    ConsoleProgram(Alerts &alerts, Scheduler &scheduler, Preferences &preferences, Paths &paths,
                   BlockingWait *wait = nullptr, BackgroundWorker *worker = nullptr, PasswordVault *vault = nullptr,
                   DesktopNotifier *notifier = nullptr);
    ~ConsoleProgram();
    ConsoleProgram(const ConsoleProgram &) = delete;
    ConsoleProgram &operator=(const ConsoleProgram &) = delete;

    // Every preference default; registered before anything reads one.
    static void registerPreferenceDefaults(Preferences &preferences);

    // The first open session's parts.
    MainWindow &window();
    CoDServer &server();
    ConnectionController &connection();
    // The connection area above the tabs.
    ConnectionAreaWidget &connectionArea();
    // The Console tab's page.
    ConsoleView &console();
    HelpMenu &help();

    // Shared by every session.
    CoDMapRotation &mapRotation();
    CoDMessageRotation &messageRotation();
    ServerQueues &queues();
    SavedServerStore &savedServers();
    AsyncRecords &records();
    // The parsed data files every window's catalogs list.
    CatalogData &catalogData();
    // The Server Overview of every saved server.
    ProgramOverview &overview();

    // A further window with every tab, shown and not connected.
    ServerSession &openSession();
    // The open sessions, in the order they were opened; a closed window's
    // session is gone once the event that closed it has been handled.
    std::vector<ServerSession *> sessions() const;
    // Opens a new window on the saved server `label` and connects it, or
    // brings forward a window connected to it already. False when no saved
    // server has that label.
    bool openServer(const std::string &label);
    // Closes every window, once every window's guards have been asked, the
    // others' first: the shared stores' questions are asked once, over
    // `from`, the window Quit was chosen in. Cancel at any question leaves
    // every window open; else they all close, `from` last.
    void quit(MainWindow &from);
    // Told the window the administrator works in whenever that changes
    // (the alerts' sheets sit on it); told once at once.
    void followCurrentWindow(std::function<void(QWidget *)> follow);

private:
    struct Session;
    struct QuitQuestions;
    Session *currentSession() const;
    Session *sessionOf(const QWidget *window) const;
    bool closesProgram(const Session *session) const;
    void askNextBeforeQuit();
    void quitCancelled();
    ServerSession &first() const;
    void sessionClosed(Session *closed);
    void setCurrent(Session *session);
    std::size_t openCount() const;

    std::unique_ptr<SharedParts> m_shared;
    std::unique_ptr<DesktopNotifier> m_logOnly; // when no notifier is handed in
    std::unique_ptr<ProgramOverview> m_overview;
    std::vector<std::unique_ptr<Session>> m_sessions;
    Session *m_current = nullptr;
    std::unique_ptr<QuitQuestions> m_quitting; // while Quit asks the windows
    std::function<void(QWidget *)> m_follow;
    // What the sessions' windows' signals are tied to; it goes before them.
    std::unique_ptr<QObject> m_context;
    unsigned long long m_preferenceSubscription = 0;
};

} // namespace vx
