#pragma once

#include <functional>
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
// hosts file, DNS), which may take a while: never on the main thread. Digits
// and dots that make no dotted address ("10.0.0", "300.1.2.3") are a
// mistyped address, never a name: "No such host is known.", as the channel
// says of any host it cannot reach.
ResolvedHost resolveHost(const std::string &host);

// How a connection finds its server's address when it starts: resolveHost,
// or the program's queues' resolve (which the exchanges then follow), run
// where it does not hold the window.
using HostResolver = std::function<ResolvedHost(const std::string &host)>;

inline constexpr const char *kNoSuchHostText = "No such host is known.";

// True when `host` is an IPv4 address already, so resolving it asks nobody.
bool isAddressLiteral(const std::string &host);

} // namespace vx
