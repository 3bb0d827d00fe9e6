#pragma once

#include "servers/SavedServer.h"

#include <string>
#include <vector>

namespace vx {

class PasswordFieldView;

// The main window's connection area and status line as the connection
// controller sees them.
class ConnectionAreaView {
public:
    virtual ~ConnectionAreaView() = default;

    virtual std::string labelText() const = 0;
    virtual std::string hostText() const = 0;
    virtual std::string portText() const = 0;
    virtual std::string passwordText() const = 0;

    virtual void setConnectEnabled(bool enabled) = 0;
    virtual void setDisconnectEnabled(bool enabled) = 0;
    virtual void setSaveEnabled(bool enabled) = 0;
    virtual void setStatusText(const std::string &text) = 0;
    virtual void setWebPageButtonVisible(bool visible) = 0;

    virtual void showSavedServers(const SavedServerList &servers) = 0;
    // Labels of the selected saved servers, in the table's row order.
    virtual std::vector<std::string> selectedSavedServers() const = 0;
    // Fills the saved-server password field (it masks what it shows).
    virtual void showSavedPassword(const std::string &password) = 0;
    // Fills the connection fields with a saved server (the password masked)
    // and selects its row, as choosing it in the list does.
    virtual void showSavedServer(const std::string &label, const SavedServer &server) = 0;

    // Draws what is pending once, without waiting, so the window shows the
    // attempt before the handshake blocks the main thread.
    virtual void processPendingEvents() = 0;
    virtual void setBusy(bool busy) = 0;
    virtual void openWebPage(const std::string &address) = 0;

    virtual PasswordFieldView *passwordField() = 0;
    virtual PasswordFieldView *savedPasswordField() = 0;
};

} // namespace vx
