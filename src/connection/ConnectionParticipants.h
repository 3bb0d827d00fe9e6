#pragma once

#include "connection/ConnectionParticipant.h"

#include <functional>
#include <memory>
#include <vector>

namespace vx {

// The registered participants, each phase run in registration order. The
// composition root registers them in the order the phases need.
class ConnectionParticipants final {
public:
    // Not owned: a participant outlives the connection's use of it.
    void add(ConnectionParticipant &participant);

    void beforeConnect() const;
    bool duringHandshake(Handshake &handshake) const;
    void afterConnect() const;
    void onDisconnect() const;

private:
    std::vector<ConnectionParticipant *> m_participants;
};

// A participant made of plain functions, for steps that belong to no class
// of their own. An empty function does nothing.
class FunctionParticipant final : public ConnectionParticipant {
public:
    std::function<void()> before;
    std::function<bool(Handshake &)> during;
    std::function<void()> after;
    std::function<void()> disconnect;

    void beforeConnect() override;
    bool duringHandshake(Handshake &handshake) override;
    void afterConnect() override;
    void onDisconnect() override;
};

} // namespace vx
