#pragma once

#include <string>

namespace vx {

// Where a host the administrator typed is reached: its IPv4 address in the
// one dotted form (the rcon channel speaks only IPv4), or why it has none.
struct ResolvedHost {
    std::string address; // empty when the host did not resolve
    std::string error;   // a sentence naming the host, when it did not

    bool ok() const { return !address.empty(); }
};

// An address stands for itself; a name asks the system's resolver (the
// hosts file, DNS), which may take a while: never on the main thread.
ResolvedHost resolveHost(const std::string &host);

// True when `host` is an IPv4 address already, so resolving it asks nobody.
bool isAddressLiteral(const std::string &host);

} // namespace vx
