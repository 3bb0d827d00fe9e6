#pragma once

#include "players/PlayerInst.h"
#include "triggers/PlayerRule.h"

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vx {

// The rules of every server, read on each player list the console reads for
// it. A read hands in the list and the time; what comes back is what the
// rules decided (tell, kick, switch a rotation or playlist), which a runner
// carries out. Nothing here talks to a server or keeps a clock of its own.
class PlayerRuleEngine final {
public:
    using Clock = std::chrono::steady_clock;

    PlayerRuleEngine();
    ~PlayerRuleEngine();
    PlayerRuleEngine(const PlayerRuleEngine &) = delete;
    PlayerRuleEngine &operator=(const PlayerRuleEngine &) = delete;

    // The rules of `server` (by its identity), replacing its old ones and
    // what they had counted. Name patterns are compiled here, once; a rule
    // with a pattern RE2 refuses makes the whole set refused, the old rules
    // kept, and the answer is RE2's error text with the pattern.
    std::optional<std::string> setRules(const std::string &server, const std::vector<PlayerRule> &rules);

    // One read of `server` listing `players` at `now`.
    std::vector<PlayerRuleDecision> read(const std::string &server, const std::vector<PlayerInst> &players,
                                         Clock::time_point now);

private:
    struct ServerRules;
    std::map<std::string, std::unique_ptr<ServerRules>> m_servers;
};

} // namespace vx
