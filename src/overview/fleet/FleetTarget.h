#pragma once

#include "servers/SavedServer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vx {

// One saved server a command to several servers goes to.
struct FleetTarget {
    std::string label;
    std::string host;
    std::int64_t port = 0;
    std::string password;
    // Why the server cannot be reached as saved (no password, a port that is
    // none); it is then told so and nothing goes to it.
    std::string unusable;

    bool operator==(const FleetTarget &) const = default;
};

// The saved servers of these labels, in the order given, each once. A label
// the list no longer holds is a target that cannot be used.
std::vector<FleetTarget> fleetTargets(const std::vector<std::string> &labels, const SavedServerList &servers);

} // namespace vx
