/*
 * Reads one server's state with a fixed set of commands and turns the replies into facts for an
 * overview. readServer() resolves the host, checks the port, runs the commands through runPacked()
 * and judges the outcome by the first reply; overviewFacts() then picks the values out by
 * position. A later command that fails leaves its own fact empty or zero and does not fail the
 * reading.
 */
#include "overview/OverviewRead.h"

#include "base/PlainNumber.h"
#include "connection/CoDServer.h"
#include "connection/ReplySplitter.h"
#include "players/TeamStatus.h"
#include "records/ServerIdentity.h"
#include "transport/ReplyTimes.h"
#include "transport/RequestPacking.h"
#include "transport/ResendClass.h"
#include "transport/ServerQueues.h"

#include <chrono>

namespace vx {

namespace {

// Positions in overviewCommands() and so in the replies: kMap is 2, where "mapname" stands. Both
// lists have to change together, or values land in the wrong facts.
enum Command : std::size_t { kPlayers, kHostname, kMap, kGametype, kMaxClients, kRanked, kPlaylistEnabled, kPlaylist };

// A missing reply, a failed one and one that holds no value all give an empty string, so callers
// cannot tell them apart.
std::string valueOf(const std::vector<RConReply> &replies, std::size_t command)
{
    if (command >= replies.size() || !replies[command].ok())
        return {};
    const auto queried = queriedDvar(replies[command].text);
    return queried ? queried->value : std::string();
}

int numberOf(const std::vector<RConReply> &replies, std::size_t command)
{
    const auto number = parsePlainNumber(valueOf(replies, command));
    // The bounds keep the cast within the range of int; text that is no number, or one outside
    // them, counts as 0.
    return number && *number >= -1e9 && *number <= 1e9 ? static_cast<int>(*number) : 0;
}

} // namespace

const std::vector<std::string> &overviewCommands()
{
    static const std::vector<std::string> commands{"teamstatus", "sv_hostname",    "mapname",  "g_gametype",
                                                   "sv_maxclients", "sv_ranked", "playlist_enabled", "playlist"};
    return commands;
}

OverviewFacts overviewFacts(const std::vector<RConReply> &replies)
{
    OverviewFacts facts;
    if (kPlayers < replies.size() && replies[kPlayers].ok()) {
        facts.playerList = parseTeamStatus(replies[kPlayers].text);
        // A guid of "0" counts as a bot: guids "0", "77" and "0" make two bots and one player.
        for (const PlayerInst &player : facts.playerList)
            ++(player.guid == "0" ? facts.bots : facts.players);
    }
    facts.hostname = valueOf(replies, kHostname);
    facts.map = valueOf(replies, kMap);
    facts.gametype = valueOf(replies, kGametype);
    facts.maxPlayers = numberOf(replies, kMaxClients);
    const int ranked = numberOf(replies, kRanked);
    facts.ranked = ranked == 2 || ranked == 4;
    facts.playlistEnabled = numberOf(replies, kPlaylistEnabled) != 0;
    if (facts.playlistEnabled)
        facts.playlist = valueOf(replies, kPlaylist);
    return facts;
}

OverviewReading readServer(const OverviewTarget &target, ServerQueues &queues, const RConExchange &exchange,
                           bool packing, std::atomic<PackingSupport> &support)
{
    OverviewReading reading;
    const ResolvedHost resolved = queues.resolve(target.host);
    // Set before the checks below, so a failed reading also tells which server it belongs to. An
    // unresolved host is identified by the name as given.
    reading.server = serverIdentity((resolved.ok() ? resolved.address : target.host) + ":" + target.port);
    const auto port = CoDServer::parsePort(target.port);
    if (!resolved.ok() || !port) {
        // When both host and port are bad, the host's error is the one reported.
        reading.error = resolved.ok() ? "The port \"" + target.port + "\" is no port number." : resolved.error;
        reading.unreachable = true;
        return reading;
    }
    PackedRun run;
    run.commands = overviewCommands();
    run.passwordBytes = wireBytes(target.password);
    run.packing = packing;
    // The commands just query values, so repeating one changes nothing on the server.
    run.resendOf = [](std::size_t) { return ResendClass::Read; };
    run.send = [&](const std::string &request, ResendClass resend) {
        return exchange(resolved.address, *port, target.password, request, resend);
    };
    const auto started = std::chrono::steady_clock::now();
    const std::vector<RConReply> replies = runPacked(run, support);
    const auto took = std::chrono::steady_clock::now() - started;

    const RConReply &first = replies.front();
    if (first.code == RConResultInvalidPassword) {
        reading.outcome = ReadOutcome::InvalidPassword;
        reading.error = first.text;
        return reading;
    }
    if (first.code != RConResultSuccess) {
        reading.error = first.text;
        return reading;
    }
    reading.outcome = ReadOutcome::Answering;
    // How long the server takes to answer, as the queues learned it from
    // the first datagram of each reply (the reply itself ends only when the
    // server falls silent); the whole read when nothing was learned.
    std::optional<std::chrono::microseconds> answers;
    if (queues.replyTimes())
        answers = queues.replyTimes()->estimate(resolved.address, static_cast<std::uint16_t>(*port)).smoothed();
    // duration_cast cuts off fractions, so adding 500 microseconds rounds to the nearest
    // millisecond: 12600 becomes 13100 and shows 13, 12400 becomes 12900 and shows 12.
    const auto shown = answers ? std::chrono::duration_cast<std::chrono::milliseconds>(*answers + std::chrono::microseconds(500))
                               : std::chrono::duration_cast<std::chrono::milliseconds>(took);
    reading.replyMilliseconds = static_cast<int>(shown.count());
    reading.facts = overviewFacts(replies);
    return reading;
}

} // namespace vx
