#include "records/ServerIdentity.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

#include <map>
#include <mutex>

namespace vx {

namespace {

// The host's IPv4 address in its one dotted form; empty when it has none.
std::string resolvedAddress(const std::string &host)
{
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo *found = nullptr;
    if (::getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found)
        return {};
    char text[INET_ADDRSTRLEN] = {};
    const auto *address = reinterpret_cast<const sockaddr_in *>(found->ai_addr);
    const bool ok = ::inet_ntop(AF_INET, &address->sin_addr, text, sizeof text) != nullptr;
    ::freeaddrinfo(found);
    return ok ? std::string(text) : std::string();
}

} // namespace

namespace {

std::string identity(const std::string &server, bool resolve)
{
    const auto colon = server.rfind(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == server.size())
        return server;
    const std::string host = server.substr(0, colon);
    in_addr literal{};
    if (::inet_pton(AF_INET, host.c_str(), &literal) == 1)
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
    const std::string address = resolvedAddress(host);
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
