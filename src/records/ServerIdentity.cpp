#include "records/ServerIdentity.h"

#include "transport/HostResolution.h"

#include <map>
#include <mutex>

namespace vx {

namespace {

std::string identity(const std::string &server, bool resolve)
{
    const auto colon = server.rfind(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == server.size())
        return server;
    const std::string host = server.substr(0, colon);
    if (isAddressLiteral(host))
        return server;

    static std::mutex mutex;
    static std::map<std::string, std::string> known;
    {
        const std::lock_guard lock(mutex);
        if (const auto found = known.find(host); found != known.end())
            return found->second.empty() ? server : found->second + server.substr(colon);
    }
    if (!resolve)
        return server;
    // The transport's one rule: what an exchange reaches is what the
    // records name. A name that does not resolve is kept as it stands.
    const std::string address = resolveHost(host).address;
    const std::lock_guard lock(mutex);
    known[host] = address;
    return address.empty() ? server : address + server.substr(colon);
}

} // namespace

std::string serverIdentity(const std::string &server)
{
    return identity(server, true);
}

std::string knownServerIdentity(const std::string &server)
{
    return identity(server, false);
}

} // namespace vx
