#pragma once

#include "servers/SavedServer.h"

#include <functional>
#include <optional>
#include <string>

namespace vx {

class ConnectionAreaView;
class Preferences;
class SavedServerStore;
class ServerLink;

// The other subsystems' steps around a connect attempt and a disconnect. Any
// of them may be empty while its subsystem is not part of the program.
struct ConnectionSteps {
    // Reloaded from their files before every attempt, in this order.
    std::function<void()> loadMapList;
    std::function<void()> loadMessageRotation;
    std::function<void()> loadPlaylists;
    std::function<void()> loadMapRotation;
    // After a successful attempt.
    std::function<void()> updatePlayerList;
    std::function<void()> updateMapList; // the gametype, the map and the server's rotation
    std::function<void()> autoupdateMapsChanged;
    // On disconnect.
    std::function<void()> stopMapTimer;
    std::function<void()> stopRotation;
};

// The connection area of the main window: connecting to a typed or a saved
// server, disconnecting, the saved-server list and the status line.
class ConnectionController final {
public:
    static constexpr const char *kQuickConnectLabel = "QuickConnect";
    // The address the web page button opens; empty hides the button.
    static constexpr const char *kWebPageKey = "makerWebPageAddress";

    ConnectionController(ConnectionAreaView &view, ServerLink &server, SavedServerStore &store,
                         Preferences &preferences, ConnectionSteps steps = {});

    // Loads the saved servers and sets the buttons and the status line.
    void start();

    void connectToServerWithLabel(const std::string &label, const std::string &host, const std::string &port,
                                  const std::string &password);
    void connectButtonPressed();
    void disconnectButtonPressed();
    void harbinwellButtonPressed();

    void saveToServerListButtonPressed();
    void controlTextDidChange();
    // The Delete key in the saved-server table: every selected entry goes,
    // with one write.
    void deleteSelectedSavedServers();
    void connectToSavedServerButtonPressed();
    // Another saved server selected: its password shows in the saved-server
    // password field, and typing there is forgotten.
    void savedServerSelectionChanged();
    // Typed into the saved-server password field: the next connect to the
    // selected saved server uses this text (the file keeps the saved one).
    void savedPasswordDidChange(const std::string &text);
    void savedServerDoubleClick() { connectToSavedServerButtonPressed(); }

    const SavedServerList &savedServers() const { return m_savedServers; }

    static std::string connectingStatus(const std::string &label);
    static std::string connectedStatus(const std::string &label, bool ranked);
    static constexpr const char *kNotConnectedStatus = "Not connected";

private:
    void saveSavedServersList();
    void showConnectionButtons();

    ConnectionAreaView &m_view;
    ServerLink &m_server;
    SavedServerStore &m_store;
    Preferences &m_preferences;
    ConnectionSteps m_steps;
    SavedServerList m_savedServers;
    std::optional<std::string> m_typedSavedPassword;
};

} // namespace vx
