#include "app/window/ConsoleProgram.h"

#include "app/window/MainWindow.h"
#include "app/window/ProgramOverview.h"
#include "app/window/ServerSession.h"
#include "app/window/SharedParts.h"
#include "connection/CoDServer.h"
#include "platform/DesktopNotifier.h"
#include "platform/Preferences.h"
#include "preferences/ConsolePreferences.h"
#include "servers/ConnectionController.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <map>
#include <set>
#include <string>

namespace vx {

namespace {

// Without the desktop's own notifier the overview's notices are only listed
// in its log.
class LogOnlyNotifier final : public DesktopNotifier {
public:
    bool notify(const std::string &, const std::string &) override { return false; }
};

} // namespace

struct ConsoleProgram::Session {
    std::unique_ptr<ServerSession> session;
    // Its window was closed; the session goes once that close is handled.
    bool closed = false;
};

// Quit asks the windows in turn before it closes any.
struct ConsoleProgram::QuitQuestions {
    std::vector<QPointer<MainWindow>> toAsk; // the window Quit was chosen in last
    std::vector<QPointer<MainWindow>> asked;
    QPointer<MainWindow> from;
    const Session *asking = nullptr;
};

ConsoleProgram::ConsoleProgram(Alerts &alerts, Scheduler &scheduler, Preferences &preferences, Paths &paths,
                               BlockingWait *wait, BackgroundWorker *worker, PasswordVault *vault,
                               DesktopNotifier *notifier)
    : m_shared(std::make_unique<SharedParts>(alerts, scheduler, preferences, paths, wait, worker, vault,
                                             [this]() -> Dialogs & { return currentSession()->session->dialogs(); })),
      m_logOnly(notifier ? nullptr : std::make_unique<LogOnlyNotifier>()),
      m_context(std::make_unique<QObject>())
{
    ProgramOverview::Hooks overviewHooks;
    overviewHooks.openServer = [this](const std::string &label) { return openServer(label); };
    overviewHooks.connectedServers = [this] {
        std::set<std::string> connected;
        for (ServerSession *session : sessions())
            if (session->server().isConnected())
                connected.insert(session->server().address() + ":" + std::to_string(session->server().port()));
        return connected;
    };
    m_overview = std::make_unique<ProgramOverview>(*m_shared, notifier ? *notifier : *m_logOnly,
                                                   std::move(overviewHooks));
    // What can follow a preference while the program runs follows it here;
    // the rest is read at the next start.
    m_preferenceSubscription = m_shared->preferencesModel.changed().subscribe([this](const std::string &key) {
        if (key == kTrafficLogKey)
            m_shared->trafficLog->store(m_shared->preferencesModel.value(key) == PreferenceValue(true));
        else if (key == SavedServerStore::kKeyringKey)
            m_shared->store.keyringPreferenceChanged();
        m_overview->preferenceChanged(key);
        for (ServerSession *session : sessions())
            session->preferenceChanged(key);
    });
    openSession();
    m_overview->start();
}

// The sessions go first, the newest first, then the parts they shared.
ConsoleProgram::~ConsoleProgram()
{
    m_shared->preferencesModel.changed().unsubscribe(m_preferenceSubscription);
    m_context.reset();
    m_current = nullptr;
    while (!m_sessions.empty())
        m_sessions.pop_back();
    m_overview.reset();
}

void ConsoleProgram::registerPreferenceDefaults(Preferences &preferences)
{
    preferences.registerDefaults(preferenceDefaults(consolePreferences()));
}

ServerSession &ConsoleProgram::openSession()
{
    auto made = std::make_unique<Session>();
    Session *session = made.get();
    MainWindow *previous = m_current ? &m_current->session->window() : nullptr;
    ServerSession::Hooks hooks;
    hooks.closesProgram = [this, session] { return closesProgram(session); };
    hooks.openServer = [this](const std::string &label) { openServer(label); };
    hooks.quit = [this, session] { quit(session->session->window()); };
    session->session = std::make_unique<ServerSession>(*m_shared, std::move(hooks));
    m_sessions.push_back(std::move(made));

    MainWindow &window = session->session->window();
    m_overview->addMenuItem(window);
    QObject::connect(&window, &MainWindow::activated, m_context.get(), [this, session] { setCurrent(session); });
    QObject::connect(&window, &MainWindow::closed, m_context.get(), [this, session] { sessionClosed(session); });
    for (const auto &each : m_sessions)
        each->session->window().setWindowList([this] {
            // Windows of one name are told apart by number, in the order opened.
            std::vector<MainWindow::ListedWindow> listed;
            std::map<QString, int> seen;
            for (ServerSession *open : sessions()) {
                QString title = open->serverTitle();
                if (title.isEmpty())
                    title = QStringLiteral("Not connected");
                if (const int count = ++seen[title]; count > 1)
                    title += QStringLiteral(" (%1)").arg(count);
                listed.push_back({title, &open->window()});
            }
            return listed;
        });
    // A further window stands a little aside from the one it was opened from.
    if (previous) {
        window.resize(previous->size());
        window.move(previous->pos() + QPoint(32, 32));
        window.show();
    }
    setCurrent(session);
    return *session->session;
}

std::vector<ServerSession *> ConsoleProgram::sessions() const
{
    std::vector<ServerSession *> open;
    for (const auto &session : m_sessions)
        if (!session->closed)
            open.push_back(session->session.get());
    return open;
}

std::size_t ConsoleProgram::openCount() const { return sessions().size(); }

bool ConsoleProgram::openServer(const std::string &label)
{
    for (ServerSession *open : sessions())
        if (open->connectedLabel() == label) {
            MainWindow &window = open->window();
            window.show();
            window.raise();
            window.activateWindow();
            return true;
        }
    if (!m_shared->store.latest().contains(label))
        return false;
    ServerSession &session = openSession();
    session.connection().connectToSavedServer(label);
    return true;
}

void ConsoleProgram::quit(MainWindow &from)
{
    // A second Quit while the first still asks waits for its answer.
    if (m_quitting)
        return;
    m_quitting = std::make_unique<QuitQuestions>();
    m_quitting->from = &from;
    for (ServerSession *open : sessions())
        if (&open->window() != &from)
            m_quitting->toAsk.emplace_back(&open->window());
    m_quitting->toAsk.emplace_back(&from);
    askNextBeforeQuit();
}

// The next window's guards, or, every one asked, every window closes
// without asking again.
void ConsoleProgram::askNextBeforeQuit()
{
    QuitQuestions &quitting = *m_quitting;
    while (!quitting.toAsk.empty()) {
        const QPointer<MainWindow> next = quitting.toAsk.front();
        quitting.toAsk.erase(quitting.toAsk.begin());
        Session *session = next ? sessionOf(next) : nullptr;
        if (!session || session->closed)
            continue;
        quitting.asked.push_back(next);
        quitting.asking = session;
        // The questions come over the window they are asked for.
        setCurrent(session);
        next->askToClose([this](bool mayClose) { mayClose ? askNextBeforeQuit() : quitCancelled(); });
        return;
    }
    const QPointer<MainWindow> from = quitting.from;
    m_quitting.reset();
    for (ServerSession *open : sessions())
        if (&open->window() != from)
            open->window().closeAsked();
    if (from)
        from->closeAsked();
}

// Every window stays, and their guards ask again next time.
void ConsoleProgram::quitCancelled()
{
    const std::unique_ptr<QuitQuestions> quitting = std::move(m_quitting);
    for (const QPointer<MainWindow> &window : quitting->asked)
        if (window)
            window->abandonClose();
    if (Session *from = quitting->from ? sessionOf(quitting->from) : nullptr; from && !from->closed)
        setCurrent(from);
}

// The shared stores ask only when the program goes: at Quit, over the last
// window asked; else when the last window closes.
bool ConsoleProgram::closesProgram(const Session *session) const
{
    if (m_quitting)
        return m_quitting->toAsk.empty() && m_quitting->asking == session;
    return openCount() <= 1;
}

ConsoleProgram::Session *ConsoleProgram::sessionOf(const QWidget *window) const
{
    for (const auto &session : m_sessions)
        if (&session->session->window() == window)
            return session.get();
    return nullptr;
}

void ConsoleProgram::followCurrentWindow(std::function<void(QWidget *)> follow)
{
    m_follow = std::move(follow);
    if (m_follow && m_current)
        m_follow(&m_current->session->window());
}

ConsoleProgram::Session *ConsoleProgram::currentSession() const
{
    return m_current ? m_current : m_sessions.front().get();
}

void ConsoleProgram::setCurrent(Session *session)
{
    if (m_current == session)
        return;
    m_current = session;
    if (m_follow)
        m_follow(&session->session->window());
}

void ConsoleProgram::sessionClosed(Session *closed)
{
    closed->closed = true;
    // The last window stays with its session: closing it ends the program,
    // so the overview, a window of its own, goes with it.
    if (openCount() == 0) {
        m_overview->close();
        return;
    }
    if (m_current == closed) {
        const auto open = std::find_if(m_sessions.rbegin(), m_sessions.rend(),
                                       [](const auto &session) { return !session->closed; });
        setCurrent(open->get());
    }
    // After the close has been handled: the window is still in its close event.
    QTimer::singleShot(0, m_context.get(), [this, closed] {
        const auto found = std::find_if(m_sessions.begin(), m_sessions.end(),
                                        [closed](const auto &session) { return session.get() == closed; });
        if (found != m_sessions.end() && (*found)->closed)
            m_sessions.erase(found);
    });
}

ServerSession &ConsoleProgram::first() const
{
    for (const auto &session : m_sessions)
        if (!session->closed)
            return *session->session;
    return *m_sessions.front()->session;
}

MainWindow &ConsoleProgram::window() { return first().window(); }
CoDServer &ConsoleProgram::server() { return first().server(); }
ConnectionController &ConsoleProgram::connection() { return first().connection(); }
ConnectionAreaWidget &ConsoleProgram::connectionArea() { return first().connectionArea(); }
ConsoleView &ConsoleProgram::console() { return first().console(); }
HelpMenu &ConsoleProgram::help() { return first().help(); }
CoDMapRotation &ConsoleProgram::mapRotation() { return m_shared->mapRotation; }
CoDMessageRotation &ConsoleProgram::messageRotation() { return m_shared->messageRotation; }
ServerQueues &ConsoleProgram::queues() { return m_shared->queues; }
SavedServerStore &ConsoleProgram::savedServers() { return m_shared->store; }
AsyncRecords &ConsoleProgram::records() { return *m_shared->records; }
CatalogData &ConsoleProgram::catalogData() { return m_shared->catalogData; }
ProgramOverview &ConsoleProgram::overview() { return *m_overview; }

} // namespace vx
