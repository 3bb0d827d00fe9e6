/*
 * Turns successive reads of a server's player list into decisions to tell, to kick or to change
 * the map rotation or playlist; carrying them out is left to the caller. setRules prepares the
 * rules of one server, and read runs each of them over the list. Every rule keeps its own memory
 * of earlier reads, so the outcome depends on the order of the reads and the times passed with
 * them, and one player may draw decisions from several rules at once. Nothing here locks, so calls
 * on one engine must not overlap.
 */
#include "triggers/PlayerRuleEngine.h"

#include "base/TextUtils.h"

#include <re2/re2.h>
#include <re2/set.h>

#include <charconv>
#include <set>
#include <type_traits>

namespace vx {

namespace {

using Clock = PlayerRuleEngine::Clock;

// A client number is reused the moment a player leaves: a player is the
// same one while slot, GUID and name all stay.
std::string playerKey(const PlayerInst &player) { return player.identifier + '\n' + player.guid + '\n' + player.name; }

std::optional<int> pingOf(const PlayerInst &player)
{
    int value = 0;
    const char *end = player.ping.data() + player.ping.size();
    const auto [ptr, ec] = std::from_chars(player.ping.data(), end, value);
    // The whole text must be a number: "120" gives 120, but "120ms" stops early, and an empty or
    // out-of-range text sets the error.
    if (ec != std::errc() || ptr != end)
        return std::nullopt; // "CNCT", "ZMBI": no ping yet
    return value;
}

std::string lowered(std::string text)
{
    // Changes ASCII letters alone; other bytes stay as they are, so accented letters still differ
    // by case.
    for (char &c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

PlayerRuleDecision playerDecision(PlayerRuleDecision::Kind kind, const PlayerRule &rule, const PlayerInst &player)
{
    // A rule without a reason uses its name instead. A dry run yields the same decisions as a real
    // one, marked by the last field.
    return {kind, rule.name, rule.reason.empty() ? rule.name : rule.reason, player, {}, rule.dryRun};
}

// What a name or tag rule remembers of a player it matched.
struct Matched {
    // The first read of the current unbroken run of matches; the grace period counts from here.
    Clock::time_point since;
    bool kicked = false;
};

// One player's current run of reads with too high a ping. The entry is erased as a whole when the
// run breaks, so the next run counts, tells and kicks afresh.
struct PingCount {
    int over = 0;
    bool told = false;
    bool kicked = false;
};

} // namespace

// The rules of one server in prepared form, each beside what it remembers between reads. Replacing
// the object therefore also clears that memory.
struct PlayerRuleEngine::ServerRules {
    struct Compiled {
        PlayerRule rule;
        std::unique_ptr<RE2::Set> names; // a NameRule's words and patterns, one pass per name
        std::string tag;                 // a ReservedTagRule's tag, lower case
        std::map<std::string, PingCount> pings;
        std::map<std::string, Matched> matched;
        // The read at which the player count condition began to hold; empty while it does not.
        std::optional<Clock::time_point> countSince;
        // Set once the switch has been decided, so a condition that goes on holding does not ask
        // for it at each read.
        bool countFired = false;
    };
    std::vector<Compiled> rules;
};

PlayerRuleEngine::PlayerRuleEngine() = default;
PlayerRuleEngine::~PlayerRuleEngine() = default;

// Builds the new set aside and stores it at the end. On an error the text is returned and the
// server keeps its former rules with their memory; on success the memory starts empty, even if the
// same rules are set again.
std::optional<std::string> PlayerRuleEngine::setRules(const std::string &server, const std::vector<PlayerRule> &rules)
{
    auto compiled = std::make_unique<ServerRules>();
    for (const PlayerRule &rule : rules) {
        ServerRules::Compiled entry{rule, {}, {}, {}, {}, {}, false};
        if (const auto *names = std::get_if<NameRule>(&rule.kind)) {
            RE2::Options options;
            options.set_case_sensitive(false);
            // Errors go back to the caller as text, so RE2's own logging is turned off.
            options.set_log_errors(false);
            entry.names = std::make_unique<RE2::Set>(options, RE2::UNANCHORED);
            std::string error;
            // QuoteMeta makes the word literal, so "a.b" does not match "axb". An empty word is
            // skipped because it would match every name.
            for (const std::string &word : names->words)
                if (!word.empty() && entry.names->Add(RE2::QuoteMeta(word), &error) < 0)
                    return "Rule \"" + rule.name + "\": the word \"" + word + "\" cannot be used: " + error;
            for (const std::string &pattern : names->patterns)
                if (entry.names->Add(pattern, &error) < 0)
                    return "Rule \"" + rule.name + "\": the pattern \"" + pattern + "\" is not valid: " + error;
            // RE2 needs the set compiled before Match can be used, and takes no more patterns
            // afterwards.
            if (!entry.names->Compile())
                return "Rule \"" + rule.name + "\": the name patterns are too large to use.";
        } else if (const auto *tag = std::get_if<ReservedTagRule>(&rule.kind)) {
            // Prepared the same way as the player names in read, so the two can be compared
            // directly.
            entry.tag = lowered(stringByStrippingColorCodes(tag->tag));
        }
        compiled->rules.push_back(std::move(entry));
    }
    m_servers[server] = std::move(compiled);
    return std::nullopt;
}

std::vector<PlayerRuleDecision> PlayerRuleEngine::read(const std::string &server,
                                                       const std::vector<PlayerInst> &players, Clock::time_point now)
{
    std::vector<PlayerRuleDecision> decisions;
    const auto found = m_servers.find(server);
    if (found == m_servers.end())
        return decisions;

    // These three lists run in parallel: index i is the same player in each. The pointers refer to
    // the caller's list and are used during this call; decisions hold copies.
    std::vector<const PlayerInst *> people;
    std::vector<std::string> keys;
    std::vector<std::string> plainNames;
    int counted = 0; // bots and the democlient (GUID 0) are not players here
    for (const PlayerInst &player : players) {
        // Counted ahead of the isKnownPerson check, so a player the other rules pass over still
        // counts towards the player count rules.
        if (player.guid != "0")
            ++counted;
        if (!isKnownPerson(player))
            continue;
        people.push_back(&player);
        keys.push_back(playerKey(player));
        plainNames.push_back(stringByStrippingColorCodes(player.name));
    }
    const std::set<std::string> present(keys.begin(), keys.end());

    for (ServerRules::Compiled &entry : found->second->rules) {
        const PlayerRule &rule = entry.rule;
        // A player who left is forgotten; one who comes back starts again.
        std::erase_if(entry.pings, [&](const auto &item) { return !present.count(item.first); });

        // Names and reserved tags: told at the first read that matches,
        // kicked by the first read at least the grace period later.
        auto matchedRule = [&](int graceSeconds, auto &&matches) {
            // Rebuilt from the current matches, so a player who left, or whose name no longer
            // matches, drops out and would be told again later. With a grace of 60 s and matching
            // reads at 0, 30, 60 and 90 s, the first tells, the third kicks and the others decide
            // nothing.
            std::map<std::string, Matched> kept;
            for (std::size_t i = 0; i < people.size(); ++i) {
                if (!matches(i))
                    continue;
                const auto before = entry.matched.find(keys[i]);
                if (before == entry.matched.end()) {
                    kept.emplace(keys[i], Matched{now});
                    decisions.push_back(playerDecision(PlayerRuleDecision::Kind::Tell, rule, *people[i]));
                    // Leaving here keeps the kick for a later read, even with a grace period of
                    // zero.
                    continue;
                }
                Matched state = before->second;
                if (!state.kicked && now - state.since >= std::chrono::seconds(graceSeconds)) {
                    state.kicked = true;
                    decisions.push_back(playerDecision(PlayerRuleDecision::Kind::Kick, rule, *people[i]));
                }
                // Kept after the kick too, so a player who is still listed is not kicked a second
                // time.
                kept.emplace(keys[i], state);
            }
            entry.matched = std::move(kept);
        };

        std::visit(
            [&](const auto &settings) {
                using T = std::decay_t<decltype(settings)>;
                if constexpr (std::is_same_v<T, PingRule>) {
                    for (std::size_t i = 0; i < people.size(); ++i) {
                        const std::optional<int> ping = pingOf(*people[i]);
                        // A ping exactly at the limit is accepted. A read without a numeric ping
                        // ends the run just as a good one does.
                        if (!ping || *ping <= settings.maxPingMs) {
                            entry.pings.erase(keys[i]);
                            continue;
                        }
                        PingCount &count = entry.pings[keys[i]];
                        ++count.over;
                        // With a limit of 250 and three reads in a row, pings of 260, 270, 300 and
                        // 280 count 1 to 4: the third read tells, the fourth kicks, and later high
                        // reads stop here.
                        if (count.kicked || count.over < settings.readsInRow)
                            continue;
                        const bool tell = !count.told;
                        (tell ? count.told : count.kicked) = true;
                        decisions.push_back(playerDecision(
                            tell ? PlayerRuleDecision::Kind::Tell : PlayerRuleDecision::Kind::Kick, rule, *people[i]));
                    }
                } else if constexpr (std::is_same_v<T, NameRule>) {
                    // The null argument means that it matters whether a pattern matched, not which
                    // one.
                    matchedRule(settings.graceSeconds,
                                [&](std::size_t i) { return entry.names->Match(plainNames[i], nullptr); });
                } else if constexpr (std::is_same_v<T, ReservedTagRule>) {
                    matchedRule(settings.graceSeconds, [&](std::size_t i) {
                        // The empty check comes first because find reports an empty tag as present
                        // in every name, and a tag made up of colour codes is empty once stripped.
                        return !entry.tag.empty() && lowered(plainNames[i]).find(entry.tag) != std::string::npos &&
                               !settings.guids.count(people[i]->guid);
                    });
                } else {
                    // Both comparisons are strict: Below with 6 players holds at 5 but not at 6,
                    // Above holds from 7.
                    const bool holds = settings.when == PlayerCountRule::When::Below ? counted < settings.players
                                                                                      : counted > settings.players;
                    if (!holds) {
                        entry.countSince.reset();
                        entry.countFired = false;
                        // Leaves the visitor, not read: the loop goes on with the next rule.
                        return;
                    }
                    if (!entry.countSince)
                        entry.countSince = now;
                    // With 10 minutes, a condition first seen at 12:00 decides nothing at 12:09
                    // and fires at the first read from 12:10 on. It can fire again after a read at
                    // which it did not hold.
                    if (entry.countFired || now - *entry.countSince < std::chrono::minutes(settings.minutes))
                        return;
                    entry.countFired = true;
                    decisions.push_back({settings.what == PlayerCountRule::Switch::MapRotation
                                             ? PlayerRuleDecision::Kind::SetMapRotation
                                             : PlayerRuleDecision::Kind::SetPlaylist,
                                         rule.name, rule.reason.empty() ? rule.name : rule.reason, {}, settings.target,
                                         rule.dryRun});
                }
            },
            rule.kind);
    }
    return decisions;
}

} // namespace vx
