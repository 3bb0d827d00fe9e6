#pragma once

#include <string>

namespace vx {

class PasswordFieldView;

// What the connection area needs of the server connection: connecting and
// disconnecting. CoDServer implements it beside GameServer.
class ServerLink {
public:
    virtual ~ServerLink() = default;
    // Runs the whole handshake; it shows its own alerts.
    virtual void connectToHost(const std::string &host, const std::string &port, const std::string &password) = 0;
    virtual bool isConnected() const = 0;
    virtual bool isRanked() const = 0;
    virtual void disconnect() = 0;
    virtual void setPasswordTextBox(PasswordFieldView *field) = 0;
};

} // namespace vx
