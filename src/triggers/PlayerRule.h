#pragma once

#include "players/PlayerInst.h"

#include <set>
#include <string>
#include <variant>
#include <vector>

namespace vx {

// A player whose ping is above `maxPingMs` on `readsInRow` reads in a row is
// told the rule's reason once and kicked with it on the next read that
// still finds it too high.
struct PingRule {
    int maxPingMs = 250;
    int readsInRow = 3;
};

// Names that are not allowed: words (found anywhere in the name) and RE2
// patterns, both without case, on the plain name (colour codes stripped).
// A match is told the reason and kicked when it still holds `graceSeconds`
// later.
struct NameRule {
    std::vector<std::string> words;
    std::vector<std::string> patterns;
    int graceSeconds = 60;
};

// A clan tag only the listed GUIDs may wear (anywhere in the plain name,
// without case); anyone else wearing it is told, then kicked as for names.
struct ReservedTagRule {
    std::string tag;
    std::set<std::string> guids;
    int graceSeconds = 60;
};

// Below (or above) `players` players for `minutes` minutes in a row: a named
// map rotation or a playlist is set, to take effect at the next map.
struct PlayerCountRule {
    enum class When { Below, Above };
    enum class Switch { MapRotation, Playlist };
    When when = When::Below;
    int players = 6;
    int minutes = 10;
    Switch what = Switch::MapRotation;
    std::string target; // the rotation's or the playlist's name
};

struct PlayerRule {
    std::string name;   // "High ping": the records say "rule: High ping"
    std::string reason; // what the player is told and kicked with
    bool dryRun = false; // only records what the rule would do
    std::variant<PingRule, NameRule, ReservedTagRule, PlayerCountRule> kind;
};

// "rule: High ping", the reason the records give for what a rule did.
std::string playerRuleRecordReason(const std::string &ruleName);

struct PlayerRuleDecision {
    enum class Kind { Tell, Kick, SetMapRotation, SetPlaylist };
    Kind kind = Kind::Tell;
    std::string rule;   // the rule's name
    std::string reason; // told, or sent with the kick
    PlayerInst player;  // Tell and Kick: the player as the read listed him
    std::string target; // SetMapRotation and SetPlaylist: what to set
    bool dryRun = false;

    bool operator==(const PlayerRuleDecision &) const = default;
};

// How the records name a decision: "tell", "kick", "map rotation", "playlist".
const char *playerRuleDecisionName(PlayerRuleDecision::Kind kind);

} // namespace vx
