/*
 * Sends a batch of commands in joint requests, splits each joint reply back into one reply per
 * command, and falls back to single requests where that fails. What a reply shows about the server
 * is kept in `support`, which belongs to the caller and so steers later requests and runs too.
 * Replies are stored by command index, so resending keeps their order.
 */
#include "connection/PackedRun.h"

#include "connection/CommandOutcome.h"
#include "connection/ReplySplitter.h"
#include "transport/RequestPacking.h"

#include <optional>

namespace vx {

namespace {

// Tells whether a command answers even when it succeeds, so that its missing output shows it did
// not run.
bool mustPrint(const std::string &command)
{
    const auto kind = packedKindOf(command);
    return kind == PackedKind::Query || kind == PackedKind::ClientCommand || kind == PackedKind::PlayerList;
}

} // namespace

std::vector<RConReply> runPacked(const PackedRun &run, std::atomic<PackingSupport> &support)
{
    const std::vector<std::string> &commands = run.commands;
    const std::size_t n = commands.size();
    std::vector<RConReply> replies(n);
    // Without a rule from the caller a command counts as a change, the stricter class.
    const auto resendOf = [&](std::size_t i) { return run.resendOf ? run.resendOf(i) : ResendClass::Change; };
    const auto sendAlone = [&](std::size_t i) {
        replies[i] = commandOutcome(commands[i], run.send(commands[i], resendOf(i)));
    };
    const std::string probe = kPackingProbeDvar;
    const std::size_t probeBytes = wireBytes(probe) + 1;

    // The requests planned from `planFrom` on, while the server's support is known.
    std::vector<std::size_t> plan;
    std::size_t planFrom = n;
    std::size_t planIndex = 0;
    // Returns how many commands from `first` on go into the next request. The plan is reused while
    // requests follow each other: with a plan of 3 and 2 made at 4, the call at 4 returns 3 and
    // sets planFrom to 7, and the call at 7 returns 2.
    const auto countFrom = [&](std::size_t first) -> std::size_t {
        if (!run.packing || support == PackingSupport::FirstCommandOnly)
            return 1;
        const std::vector<std::string> rest(commands.begin() + static_cast<std::ptrdiff_t>(first), commands.end());
        const auto shares = [&](std::size_t k) {
            const std::size_t i = first + k;
            return packedKindOf(commands[i]).has_value() && (!run.mayShare || run.mayShare(i));
        };
        // Only the first count is used, since the reply may change `support` and with it the room:
        // the probe's bytes are kept free only while support is unknown.
        if (support == PackingSupport::Unknown)
            return packIntoRequests(rest, run.passwordBytes, RCon::kMaxRequestBytes - probeBytes, shares).front();
        if (planFrom != first) {
            plan = packIntoRequests(rest, run.passwordBytes, RCon::kMaxRequestBytes, shares);
            planIndex = 0;
        }
        const std::size_t count = plan[planIndex++];
        planFrom = first + count;
        return count;
    };

    std::size_t first = 0;
    while (first < n) {
        const std::size_t count = countFrom(first);
        if (count == 1) {
            sendAlone(first);
        } else {
            std::vector<std::string> request(commands.begin() + static_cast<std::ptrdiff_t>(first),
                                             commands.begin() + static_cast<std::ptrdiff_t>(first + count));
            // The first command is left out: its answer comes from either kind of server and
            // proves nothing about the later ones.
            bool laterMustPrint = false;
            bool reads = true;
            for (std::size_t k = 0; k < count; ++k) {
                laterMustPrint = laterMustPrint || (k > 0 && mustPrint(request[k]));
                reads = reads && resendOf(first + k) == ResendClass::Read;
            }
            const bool probed = support == PackingSupport::Unknown && !laterMustPrint;
            if (probed)
                request.push_back(probe);
            const RConReply reply =
                run.send(joinCommands(request), reads ? ResendClass::Read : ResendClass::Change);
            std::optional<std::vector<std::string>> shares;
            if (reply.code == RConResultSuccess)
                shares = splitJointReply(request, reply.text);
            // Nothing is resent here and `support` stays as it was, since a failed exchange shows
            // nothing about packing.
            if (reply.code != RConResultSuccess) {
                // Nothing tells which ran: each has the exchange's failure, as alone.
                for (std::size_t k = 0; k < count; ++k)
                    replies[first + k] = reply;
            } else if (shares) {
                // Stops at `count`, so the probe's share, when there is one, is dropped.
                for (std::size_t k = 0; k < count; ++k)
                    replies[first + k] = commandOutcome(request[k], {RConResultSuccess, (*shares)[k]});
                if (support == PackingSupport::Unknown)
                    support = PackingSupport::AllCommands;
            } else if (const auto alone = splitJointReply({request.front()}, reply.text)) {
                // Only the first command answered while a later one must
                // print: the server ran the first alone.
                support = PackingSupport::FirstCommandOnly;
                replies[first] = commandOutcome(request.front(), {RConResultSuccess, alone->front()});
                // Starts at 1: the first command already has its reply, and sending it again would
                // run it twice.
                for (std::size_t k = 1; k < count; ++k)
                    sendAlone(first + k);
            } else {
                for (std::size_t k = 0; k < count; ++k)
                    sendAlone(first + k);
            }
        }
        if (run.afterRequest && !run.afterRequest(first, count, replies)) {
            // Cuts off the empty replies of commands that were never sent.
            replies.resize(first + count);
            return replies;
        }
        first += count;
    }
    return replies;
}

} // namespace vx
