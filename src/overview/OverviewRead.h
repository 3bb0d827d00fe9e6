#pragma once

#include "connection/PackedRun.h"
#include "players/PlayerInst.h"
#include "transport/RCon.h"

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vx {

class ServerQueues;

// What a row of the overview shows of one server, read from its replies.
struct OverviewFacts {
    std::string hostname; // as the server sent it, colour codes kept
    std::string map;      // as the server names it ("mp_nuked")
    std::string gametype; // as the server names it ("tdm")
    int players = 0;      // people, connecting ones included
    int bots = 0;         // GUID 0, the democlient not counted
    int maxPlayers = 0;
    bool ranked = false;
    bool playlistEnabled = false;
    std::string playlist; // the playlist's number, when playlists are on
    std::vector<PlayerInst> playerList;

    bool operator==(const OverviewFacts &) const = default;
};

enum class ReadOutcome { Answering, NotAnswering, InvalidPassword };

// One read of one server, as the worker hands it back.
struct OverviewReading {
    ReadOutcome outcome = ReadOutcome::NotAnswering;
    // The server by the address it was reached at, "192.0.2.1:28960"; the
    // host as typed when it did not resolve.
    std::string server;
    // The server's reply time, smoothed over its replies.
    std::optional<int> replyMilliseconds;
    OverviewFacts facts;
    std::string error; // why it did not answer, as the exchange said
    // Nothing was sent: the host did not resolve or the port is no number.
    bool unreachable = false;
};

// Where one read goes.
struct OverviewTarget {
    std::string host;
    std::string port;
    std::string password;
};

// The commands of one read, in the order they go out: the player list first,
// then the dvars a row shows. They fit one request under the packing rule.
const std::vector<std::string> &overviewCommands();

// The facts from one reply per command of overviewCommands(); a reply that
// is missing or unreadable leaves its fact empty.
OverviewFacts overviewFacts(const std::vector<RConReply> &replies);

// Reads one server through `exchange`, packed when `packing` says so and
// the server's `support` allows; blocks the calling thread. `queues`
// resolves the host first, so the read is known by the server's address.
OverviewReading readServer(const OverviewTarget &target, ServerQueues &queues, const RConExchange &exchange,
                           bool packing, std::atomic<PackingSupport> &support);

} // namespace vx
