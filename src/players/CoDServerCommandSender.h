#pragma once

#include "connection/GameServer.h"
#include "players/CommandSender.h"

namespace vx {

// Hands the Players tab's commands to the one server connection.
class CoDServerCommandSender final : public CommandSender {
public:
    explicit CoDServerCommandSender(GameServer &server) : m_server(server) {}

    RConReply sendCommand(const std::string &command) override { return m_server.sendCommand(command); }
    bool isConnected() const override { return m_server.isConnected(); }

private:
    GameServer &m_server;
};

} // namespace vx
