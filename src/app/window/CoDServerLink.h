/*
 * Passes each ServerLink call straight on to a CoDServer and keeps no state of its own, so an
 * answer such as isConnected() is the server's at the moment of asking.
 */
#pragma once

#include "servers/ServerLink.h"
#include "connection/CoDServer.h"

namespace vx {

// The connection area's view of the one server connection.
class CoDServerLink final : public ServerLink {
public:
    explicit CoDServerLink(CoDServer &server) : m_server(server) {}

    void connectToHost(const std::string &host, const std::string &port, const std::string &password) override
    {
        m_server.connectToHost(host, port, password);
    }
    bool isConnected() const override { return m_server.isConnected(); }
    bool isRanked() const override { return m_server.isRanked(); }
    void disconnect() override { m_server.disconnect(); }
    void setPasswordTextBox(PasswordFieldView *field) override { m_server.setPasswordTextBox(field); }

private:
    // Held by reference, not owned: the server must outlive this link.
    CoDServer &m_server;
};

} // namespace vx
