/*
 * Adapts a server connection to the narrow dvar interface, so code written against that interface
 * need not know the connection class.
 */
#pragma once

#include "catalogs/DvarServer.h"

namespace vx {

class CoDServer;

// The server connection as the catalogs see it.
class CoDServerDvars final : public DvarServer {
public:
    explicit CoDServerDvars(CoDServer &server) : m_server(server) {}

    RConReply setDvar(const std::string &name, const std::string &value) override;
    void updateDvarFromServer(const std::string &name) override;
    std::map<std::string, std::string> dvarList() const override;
    std::optional<std::string> dvarValue(const std::string &name) const override;
    bool isRanked() const override;

private:
    // Held by reference, not owned: the connection must outlive this adapter.
    CoDServer &m_server;
};

} // namespace vx
