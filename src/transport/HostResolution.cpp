#include "transport/HostResolution.h"

#include "base/TextUtils.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

namespace vx {

bool isAddressLiteral(const std::string &host)
{
    in_addr literal{};
    return ::inet_pton(AF_INET, host.c_str(), &literal) == 1;
}

namespace {

// The system's resolver reads "10.0.0" as 10.0.0.0 and "127.1" as 127.0.0.1,
// the old shorthand forms; an administrator who typed them meant something
// else. No top-level domain is all digits, so this is no name.
bool looksLikeAnAddress(const std::string &host)
{
    return host.find_first_not_of("0123456789.") == std::string::npos;
}

} // namespace

ResolvedHost resolveHost(const std::string &host)
{
    if (host.empty())
        return {{}, "No host was given."};
    if (isAddressLiteral(host))
        return {host, {}};
    if (looksLikeAnAddress(host))
        return {{}, kNoSuchHostText};
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo *found = nullptr;
    const int status = ::getaddrinfo(host.c_str(), nullptr, &hints, &found);
    if (status != 0 || !found) {
        if (found)
            ::freeaddrinfo(found);
        const std::string reason = status == 0 ? "it has no IPv4 address" : ::gai_strerror(status);
        return {{}, formatText("The host name \"%@\" could not be resolved (%@).", host, reason)};
    }
    char text[INET_ADDRSTRLEN] = {};
    const auto *address = reinterpret_cast<const sockaddr_in *>(found->ai_addr);
    const bool ok = ::inet_ntop(AF_INET, &address->sin_addr, text, sizeof text) != nullptr;
    ::freeaddrinfo(found);
    if (!ok)
        return {{}, formatText("The host name \"%@\" could not be resolved.", host)};
    return {text, {}};
}

} // namespace vx
