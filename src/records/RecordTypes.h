#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vx {

// Seconds since the Unix epoch; every time the records keep is one of these.
using RecordTime = std::int64_t;
using RecordClock = std::function<RecordTime()>;

// What a store operation gives back: ok, or why not.
struct RecordsResult {
    bool ok = true;
    std::string error;
    // The database itself is away (a lost connection, a locked, read-only
    // or damaged file), not the call refused: the same call may succeed
    // once the records are back.
    bool unreachable = false;

    static RecordsResult failure(std::string text) { return {false, std::move(text)}; }
    static RecordsResult away(std::string text) { return {false, std::move(text), true}; }
};

// One player as a refresh saw him.
struct PlayerSighting {
    std::string guid;
    std::string name; // raw, colour codes included
    std::string address;
};

// A kick, ban, temporary ban, lift or enforcement, with what the server said.
struct ActionRecord {
    std::int64_t id = 0;
    RecordTime at = 0;
    std::string login;
    std::string server;
    std::string what; // "kick", "ban", "tempban", "enforce", "lift"
    std::string guid;
    std::string name;
    std::string reason;
    std::int64_t durationSeconds = 0; // 0: none
    std::string result;
    // A ban's scope as banScopeText names it; empty for other actions.
    std::string scope = {};

    bool operator==(const ActionRecord &) const = default;
};

// Where a console ban holds: on the server it was set on, or on every server
// the console reads.
enum class BanScope { ThisServer, EveryServer };

// "this server", "every server": as the ban list, the export and the
// journal name them.
const char *banScopeText(BanScope scope);
// The scope a text names; none for any other text.
std::optional<BanScope> banScopeFromText(const std::string &text);

// A ban the console keeps: a temporary ban longer than the server's own, or a
// server ban made from the console. No expiry means for good.
struct ConsoleBan {
    std::int64_t id = 0;
    std::string server;
    std::string guid;
    std::string name;
    std::string reason;
    std::string setBy;
    RecordTime setAt = 0;
    std::optional<RecordTime> expiresAt;
    std::optional<RecordTime> liftedAt;
    std::string liftedBy;
    BanScope scope = BanScope::ThisServer;

    // Whether the ban keeps the player off `server` (an identity).
    bool holdsOn(const std::string &identity) const { return scope == BanScope::EveryServer || server == identity; }
    bool activeAt(RecordTime now) const { return !liftedAt && (!expiresAt || *expiresAt > now); }
    bool operator==(const ConsoleBan &) const = default;
};

struct NameSeen {
    std::string raw;
    std::string plain;
    RecordTime lastSeen = 0;
};

// One recorded player with everything seen of him.
struct PlayerRecord {
    std::string guid;
    RecordTime firstSeen = 0;
    RecordTime lastSeen = 0;
    std::vector<NameSeen> names; // latest first
    std::vector<std::string> addresses;
    std::vector<std::string> servers;
};

struct ActionFilter {
    std::string server;             // empty: every server
    std::optional<RecordTime> from; // inclusive
    std::optional<RecordTime> to;   // exclusive
    std::string guid;               // empty: every player
    int limit = 1000;
    int offset = 0; // the newest rows skipped, for the next page
};

} // namespace vx
