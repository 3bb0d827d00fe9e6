/*
 * Passes each catalog request straight to the server connection and keeps no dvar values of its
 * own.
 */
#include "catalogs/CoDServerDvars.h"

#include "connection/CoDServer.h"

namespace vx {

RConReply CoDServerDvars::setDvar(const std::string &name, const std::string &value)
{
    return m_server.setDvar(name, value);
}

void CoDServerDvars::updateDvarFromServer(const std::string &name) { m_server.updateDvarFromServer(name); }

std::map<std::string, std::string> CoDServerDvars::dvarList() const { return m_server.dvarList(); }

// Overrides the base lookup, which would copy the whole dvar map to find one entry.
std::optional<std::string> CoDServerDvars::dvarValue(const std::string &name) const { return m_server.dvarValue(name); }

bool CoDServerDvars::isRanked() const { return m_server.isRanked(); }

} // namespace vx
