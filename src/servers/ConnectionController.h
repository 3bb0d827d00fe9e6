#pragma once

#include "base/Observers.h"
#include "servers/SavedServer.h"

#include <chrono>
#include <functional>
#include <optional>
#include <string>

namespace vx {

class ConnectionAreaView;
class PasswordFieldView;
class Preferences;
class SavedServerStore;
class ServerLink;

// The connection area of the main window: connecting to a typed or a saved
// server, disconnecting, the saved-server list and the status line. The
// other subsystems' steps around an attempt and a disconnect are the
// connection's registered participants, run here at their moments.
class ConnectionController final {
public:
    static constexpr const char *kQuickConnectLabel = "QuickConnect";
    // The address the web page button opens; empty hides the button.
    static constexpr const char *kWebPageKey = "makerWebPageAddress";

    ConnectionController(ConnectionAreaView &view, ServerLink &server, SavedServerStore &store,
                         Preferences &preferences);
    ~ConnectionController();
    ConnectionController(const ConnectionController &) = delete;
    ConnectionController &operator=(const ConnectionController &) = delete;

    // Loads the saved servers and sets the buttons and the status line.
    void start();
    // The web page address changed: the button shows or hides.
    void webPageAddressChanged();

    // False when the disconnect guard kept the present connection, so no
    // attempt was made.
    bool connectToServerWithLabel(const std::string &label, const std::string &host, const std::string &port,
                                  const std::string &password);
    void connectButtonPressed();
    void disconnectButtonPressed();
    // Asked before Disconnect, or a connect while connected, goes ahead;
    // false keeps the connection.
    void setDisconnectGuard(std::function<bool()> mayDisconnect) { m_disconnectGuard = std::move(mayDisconnect); }
    void harbinwellButtonPressed();

    void saveToServerListButtonPressed();
    void controlTextDidChange();
    // The Delete key in the saved-server table: every selected entry goes,
    // with one write.
    void deleteSelectedSavedServers();
    void connectToSavedServerButtonPressed();
    // Shows the saved server of that label in the connection area, selected
    // in the list, and connects to it with its saved password; false when
    // the list holds no such label.
    bool connectToSavedServer(const std::string &label);
    // Another saved server selected: its password shows in the saved-server
    // password field, and typing there is forgotten.
    void savedServerSelectionChanged();
    // Typed into the saved-server password field: the next connect to the
    // selected saved server uses this text (the file keeps the saved one).
    void savedPasswordDidChange(const std::string &text);
    void savedServerDoubleClick() { connectToSavedServerButtonPressed(); }

    const SavedServerList &savedServers() const { return m_savedServers; }
    // The label of the present connection (the host for a typed one); empty
    // while not connected.
    std::string connectedLabel() const;

    static std::string connectingStatus(const std::string &label);
    static std::string connectedStatus(const std::string &label, bool ranked);
    static constexpr const char *kNotConnectedStatus = "Not connected";
    // "Not answering since 12:03:10", in local time.
    static std::string notAnsweringStatus(std::chrono::system_clock::time_point since);

private:
    void saveSavedServersList();
    bool connectToSaved(const std::string &label, const std::optional<std::string> &typedPassword);
    // A password the keyring gave after the list was shown.
    void savedPasswordRead(const std::string &label, const std::string &password);
    void showConnectionButtons();
    void showAnswering();

    ConnectionAreaView &m_view;
    ServerLink &m_server;
    SavedServerStore &m_store;
    Preferences &m_preferences;
    SavedServerList m_savedServers;
    // The field the current connection was opened from: it shows a new password.
    PasswordFieldView *m_passwordField = nullptr;
    SubscriptionId m_passwordSubscription;
    SubscriptionId m_answeringSubscription;
    SubscriptionId m_passwordsReadSubscription = 0;
    SubscriptionId m_listSubscription = 0;
    std::string m_connectedLabel; // of the connection the status line shows
    std::optional<std::string> m_typedSavedPassword;
    std::function<bool()> m_disconnectGuard;
};

} // namespace vx
