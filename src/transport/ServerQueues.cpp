/*
 * Sends each exchange through the queue of the server it is meant for. The callable made by
 * exchange() looks up the host's address, resolves the host if none is known, fetches the queue
 * for that address and port, and runs RCon::sendTo inside it. Addresses and queues share one
 * mutex, which is held for the map accesses but not while a name is resolved or an exchange runs.
 */
#include "transport/ServerQueues.h"

#include "transport/ReplyTimes.h"

#include <map>
#include <mutex>
#include <utility>

namespace vx {

struct ServerQueues::State {
    mutable std::mutex mutex;
    std::map<std::string, std::string> addresses; // host as typed → address
    std::map<std::pair<std::string, std::uint16_t>, std::shared_ptr<ExchangeQueue>> queues;
    // The pointer is set here and not reassigned afterwards, which is why replyTimes() and
    // exchange() read it without the mutex.
    std::shared_ptr<ServerReplyTimes> replyTimes = std::make_shared<ServerReplyTimes>();

    ResolvedHost resolve(const std::string &host)
    {
        // Resolved before the lock is taken: a name lookup can be slow, and exchanges with other
        // servers need the same mutex to find their queues.
        ResolvedHost resolved = resolveHost(host);
        const std::lock_guard lock(mutex);
        // A failed lookup also removes the earlier address, so the next exchange resolves the name
        // again instead of using the old answer.
        if (resolved.ok())
            addresses[host] = resolved.address;
        else
            addresses.erase(host);
        return resolved;
    }

    std::string knownAddress(const std::string &host) const
    {
        // An address literal needs no entry in the map, so exchange() does not resolve it.
        if (isAddressLiteral(host))
            return host;
        const std::lock_guard lock(mutex);
        const auto found = addresses.find(host);
        return found == addresses.end() ? std::string() : found->second;
    }

    std::shared_ptr<ExchangeQueue> queueFor(const std::string &address, std::uint16_t port)
    {
        const std::lock_guard lock(mutex);
        // A new key starts with a null pointer. The lock covers both the check and the creation,
        // so two first callers get the same queue.
        auto &queue = queues[{address, port}];
        if (!queue)
            queue = std::make_shared<ExchangeQueue>();
        return queue;
    }
};

ServerQueues::ServerQueues() : m_state(std::make_shared<State>()) {}

ServerQueues::~ServerQueues() = default;

ResolvedHost ServerQueues::resolve(const std::string &host) { return m_state->resolve(host); }

std::string ServerQueues::knownAddress(const std::string &host) const { return m_state->knownAddress(host); }

std::shared_ptr<ExchangeQueue> ServerQueues::queueFor(const std::string &address, std::uint16_t port)
{
    return m_state->queueFor(address, port);
}

std::size_t ServerQueues::size() const
{
    const std::lock_guard lock(m_state->mutex);
    return m_state->queues.size();
}

std::shared_ptr<ServerReplyTimes> ServerQueues::replyTimes() const { return m_state->replyTimes; }

RConExchange ServerQueues::exchange(RConOptions options)
{
    options.replyTimes = m_state->replyTimes;
    return [state = m_state, options = std::move(options)](const std::string &host, std::int64_t port,
                                                          const std::string &password, const std::string &command,
                                                          ResendClass resend) {
        std::string address = state->knownAddress(host);
        if (address.empty()) {
            const ResolvedHost resolved = state->resolve(host);
            if (!resolved.ok())
                return RConReply{RConResultError, resolved.error};
            address = resolved.address;
        }
        const auto wirePort = static_cast<std::uint16_t>(port);
        // queueFor has released the mutex before run starts, so waiting in this server's queue
        // does not keep other exchanges from finding theirs.
        return state->queueFor(address, wirePort)->run(
            [&] { return RCon::sendTo(address, wirePort, password, command, resend, options); });
    };
}

} // namespace vx
