/*
 * Turns chosen labels into targets by looking each up among the saved servers. One that cannot be
 * used stays in the result with its reason in `unusable`, so a caller can still show it in its
 * place.
 */
#include "overview/fleet/FleetTarget.h"

#include "connection/CoDServer.h"

#include <set>

namespace vx {

std::vector<FleetTarget> fleetTargets(const std::vector<std::string> &labels, const SavedServerList &servers)
{
    std::vector<FleetTarget> targets;
    std::set<std::string> seen;
    for (const auto &label : labels) {
        // The labels {a, b, a} give two targets, a then b.
        if (!seen.insert(label).second)
            continue;
        FleetTarget target{label, {}, 0, {}, {}};
        const auto found = servers.find(label);
        if (found == servers.end()) {
            target.unusable = "The saved server \"" + label + "\" is no longer in the list.";
            targets.push_back(std::move(target));
            continue;
        }
        const SavedServer &saved = found->second;
        target.host = saved.host;
        if (const auto port = CoDServer::parsePort(saved.port))
            target.port = *port;
        else
            target.unusable = "The saved port '" + saved.port + "' is invalid.";
        // A server with both a bad port and no password keeps the port's message.
        if (saved.password)
            target.password = *saved.password;
        else if (target.unusable.empty())
            target.unusable = "No password is saved for this server.";
        targets.push_back(std::move(target));
    }
    return targets;
}

} // namespace vx
