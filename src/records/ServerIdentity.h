#pragma once

#include <string>

namespace vx {

// The records know a server by the address it is reached at and its port,
// "192.0.2.1:28960", whether the administrator typed a name or an address:
// one server has one ban list. A "host:port" whose host is a name is
// resolved (IPv4, as the rcon channel speaks it; once per name and run); a
// text that is no "host:port", or a name that does not resolve, is its own
// identity.
std::string serverIdentity(const std::string &server);
// The same without asking the resolver: a name resolved before, else the
// text as it stands. For what the administrator types into a filter, which
// must not wait on the network.
std::string knownServerIdentity(const std::string &server);

} // namespace vx
