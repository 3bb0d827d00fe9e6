#pragma once

#include "transport/ExchangeQueue.h"
#include "transport/HostResolution.h"
#include "transport/RCon.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace vx {

class ServerReplyTimes;

// Every server's one queue for the whole program, by the address and port it
// is reached at: two windows on one server and the overview's reads of it
// wait their turns in one line, however each of them spelled the host. The
// reply times each server's exchanges learn are kept here too, so a window
// opened later starts from what the others learned. Safe from any thread.
class ServerQueues final {
public:
    ServerQueues();
    ~ServerQueues();
    ServerQueues(const ServerQueues &) = delete;
    ServerQueues &operator=(const ServerQueues &) = delete;

    // Resolves `host` now and keeps the answer for the exchanges that
    // follow: called when a connection or a read starts, off the main
    // thread, so a name that moved is followed from the next start on.
    ResolvedHost resolve(const std::string &host);
    // The address the last resolve gave `host` (an address gives itself);
    // none when it was never resolved or did not resolve.
    std::string knownAddress(const std::string &host) const;

    // The queue of one server, made on first use and kept for the run.
    std::shared_ptr<ExchangeQueue> queueFor(const std::string &address, std::uint16_t port);
    // How many servers have a queue.
    std::size_t size() const;

    // The exchange chain of every server the program talks to: RCon with
    // `options` (their reply times replaced by the program's), each call
    // reaching the host at the address it last resolved to (resolving it
    // first when it never was), in the queue of that address and port. A
    // host that does not resolve answers RConResultError with a sentence
    // naming it, and nothing is sent.
    RConExchange exchange(RConOptions options = {});

    std::shared_ptr<ServerReplyTimes> replyTimes() const;

private:
    struct State;
    // Held by every exchange made here too, so one still running on a
    // worker when the program winds down never outlives what it uses.
    std::shared_ptr<State> m_state;
};

} // namespace vx
