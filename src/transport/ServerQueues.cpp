#include "transport/ServerQueues.h"

#include "transport/ReplyTimes.h"

namespace vx {

ServerQueues::ServerQueues() : m_replyTimes(std::make_shared<ServerReplyTimes>()) {}

ServerQueues::~ServerQueues() = default;

ResolvedHost ServerQueues::resolve(const std::string &host)
{
    ResolvedHost resolved = resolveHost(host);
    const std::lock_guard lock(m_mutex);
    if (resolved.ok())
        m_addresses[host] = resolved.address;
    else
        m_addresses.erase(host);
    return resolved;
}

std::string ServerQueues::knownAddress(const std::string &host) const
{
    if (isAddressLiteral(host))
        return host;
    const std::lock_guard lock(m_mutex);
    const auto found = m_addresses.find(host);
    return found == m_addresses.end() ? std::string() : found->second;
}

std::shared_ptr<ExchangeQueue> ServerQueues::queueFor(const std::string &address, std::uint16_t port)
{
    const std::lock_guard lock(m_mutex);
    auto &queue = m_queues[{address, port}];
    if (!queue)
        queue = std::make_shared<ExchangeQueue>();
    return queue;
}

std::size_t ServerQueues::size() const
{
    const std::lock_guard lock(m_mutex);
    return m_queues.size();
}

RConExchange ServerQueues::exchange(RConOptions options)
{
    options.replyTimes = m_replyTimes;
    return [this, options = std::move(options)](const std::string &host, std::int64_t port,
                                                const std::string &password, const std::string &command,
                                                ResendClass resend) {
        std::string address = knownAddress(host);
        if (address.empty()) {
            const ResolvedHost resolved = resolve(host);
            if (!resolved.ok())
                return RConReply{RConResultError, resolved.error};
            address = resolved.address;
        }
        const auto wirePort = static_cast<std::uint16_t>(port);
        return queueFor(address, wirePort)->run(
            [&] { return RCon::sendTo(address, wirePort, password, command, resend, options); });
    };
}

} // namespace vx
