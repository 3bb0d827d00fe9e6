#pragma once

#include "transport/RConResult.h"
#include "transport/ResendClass.h"

#include <atomic>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace vx {

// What a connection has learned about the requests of several commands it
// sent: nothing yet, that the server runs them all, or that it runs only the
// first command of each (a modified engine), so that every command goes
// alone for the rest of the session.
enum class PackingSupport { Unknown, AllCommands, FirstCommandOnly };

// One batch of commands to send packed, for the server connection and the
// fake that stands for it in the tests: both pack and split here.
struct PackedRun {
    std::vector<std::string> commands;
    // The password's bytes on the wire (the longest it takes during the run).
    std::size_t passwordBytes = 0;
    // False: every command goes alone (the preference, or the server).
    bool packing = true;
    // How each command alone may be resent; a request of several reads only
    // when every command in it does, otherwise it changes something.
    std::function<ResendClass(std::size_t)> resendOf;
    // Whether command i may share a request (what the joint reply cannot
    // attribute never does); none: every command with a PackedKind may.
    std::function<bool(std::size_t)> mayShare;
    // Exchanges one request and returns the server's reply as it came.
    std::function<RConReply(const std::string &request, ResendClass resend)> send;
    // After each request, with the commands it left unconfirmed resent
    // alone: the replies of [first, first + count) are final. False stops.
    std::function<bool(std::size_t first, std::size_t count, const std::vector<RConReply> &replies)> afterRequest;
};

// A read put after sets while the connection does not know whether the
// server runs more than the first command: sets print nothing when they
// succeed, so only a later answer shows that they ran.
inline constexpr const char *kPackingProbeDvar = "sv_hostname";

// Sends the run's commands in as few requests as fit (packIntoRequests) and
// returns one reply per command, the outcome rule applied to each
// (commandOutcome). A reply holding a line that cannot be attributed to one
// command leaves every command of its request unconfirmed: each is sent
// again alone. A packed read answered only for its first command turns
// `support` to FirstCommandOnly and the rest go alone. When afterRequest
// stops the run, the replies cover only the commands sent.
std::vector<RConReply> runPacked(const PackedRun &run, std::atomic<PackingSupport> &support);

} // namespace vx
