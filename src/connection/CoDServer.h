#pragma once

#include "connection/ConnectionViews.h"
#include "transport/RCon.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace vx {

class Alerts;
class Scheduler;

// What the handshake asks of the catalogs and the playlist controls once the
// server's kind is known. The composition root fills it in.
class ConnectHooks {
public:
    virtual ~ConnectHooks() = default;
    // Loads the gametype and settings catalogs (the ranked or unranked
    // settings by `ranked`) and returns every dvar name that they describe:
    // the settings of every group and, when not ranked, of every gametype.
    virtual std::vector<std::string> loadCatalogsAndListDvars(bool ranked) = 0;
    virtual void updatePlaylistControls() = 0;
};

// The one link to one game server: its address, what the handshake learned,
// the dvar cache, and the remote console with its history. Every command of
// every subsystem goes through sendCommand() or setDvar().
class CoDServer final {
public:
    CoDServer(Alerts &alerts, Scheduler &scheduler, RConExchange exchange = defaultExchange());

    // Views, set once by the window; any of them may be absent in tests.
    void setConsoleViews(ConsoleOutputView *output, ConsoleInputView *input, HistoryStepperView *stepper);
    void setTabView(TabView *tabs);
    void setConnectHooks(ConnectHooks *hooks);
    // The password field the current connection was opened from.
    void setPasswordTextBox(PasswordFieldView *field);
    PasswordFieldView *passwordTextBox() const;

    // Connection and handshake.
    void connectToHost(const std::string &host, const std::string &portText, const std::string &password);
    void setupTabsForPlaylistsAndRanked();
    void disconnect();
    void setConnectFailed();

    bool isConnected() const;
    bool isRanked() const;
    bool playlistsActive() const;
    const std::string &host() const;
    std::int64_t port() const;

    // Dvar cache and dvar commands.
    void addDvarLine(const std::string &line);
    bool verifyDvar(const std::string &name, const std::string &password);
    // Safe to call from a worker thread: the cache, console, history and
    // password field are changed on the main thread while the worker waits.
    RConReply setDvar(const std::string &name, const std::string &value);
    void updateDvarFromServer(const std::string &name);
    std::map<std::string, std::string> dvarList() const;

    // Remote console.
    RConReply sendCommand(const std::string &command);
    void appendConsoleMessage(const std::string &text);
    void addToCommandHistory(const std::string &command);
    void clearCommandHistory();
    void consoleInputDidChange();
    void consoleHistoryStepperChanged();
    const std::vector<std::string> &commandHistory() const;

    static const std::vector<std::string> &requiredDvars();

private:
    Alerts &m_alerts;
    Scheduler &m_scheduler;
    RConExchange m_exchange;
};

} // namespace vx
