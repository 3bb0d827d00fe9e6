#pragma once

#include "records/RecordTypes.h"
#include "triggers/PlayerRule.h"

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace vx {

class AsyncRecords;
class GameServer;

// Carries out what the player rules decided for one read of a server,
// through that server's connection. A told or kicked player's slot is read
// again first ("teamstatus"): a slot that holds someone else now (another
// GUID or name) gets nothing. Every kick is recorded with "rule: <name>" as
// its reason; a dry-run decision is only recorded, with "dry run" as its
// result. A switch of rotation or playlist is handed to `Switcher`, which
// sets it for the next map.
//
// Nothing here waits on the network: the commands go out through the
// server's background calls and the answers come back on the main thread,
// as the ban keeper's do.
class PlayerRuleRunner final {
public:
    using Switcher = std::function<void(const std::string &server, const PlayerRuleDecision &)>;

    PlayerRuleRunner(AsyncRecords &records, std::string login, RecordClock clock, Switcher switcher = {});
    ~PlayerRuleRunner();
    PlayerRuleRunner(const PlayerRuleRunner &) = delete;
    PlayerRuleRunner &operator=(const PlayerRuleRunner &) = delete;

    // `gameServer` talks to `server` and stays until `done` has run, which
    // hears what was recorded. While one round for a server runs, the next
    // ones for it wait their turn: the rules counted them as done, so a
    // tell dropped here would never be sent (its slots are checked when
    // its turn comes).
    using Done = std::function<void(const std::vector<ActionRecord> &)>;
    void run(const std::string &server, const std::vector<PlayerRuleDecision> &decisions, GameServer &gameServer,
             Done done = {});

    bool busy(const std::string &server) const { return m_busy.count(server) != 0; }

private:
    struct Round {
        std::vector<PlayerRuleDecision> decisions;
        GameServer *gameServer;
        Done done;
    };
    void start(const std::string &server, Round round);
    void sendChecked(const std::string &server, const std::vector<PlayerRuleDecision> &decisions,
                     const std::vector<PlayerInst> &current, GameServer &gameServer,
                     std::vector<ActionRecord> recorded, Done done);
    ActionRecord recordOf(const std::string &server, const PlayerRuleDecision &decision, std::string result);
    void finish(const std::string &server, const std::vector<ActionRecord> &recorded, const Done &done);

    AsyncRecords &m_records;
    std::string m_login;
    RecordClock m_clock;
    Switcher m_switcher;
    std::set<std::string> m_busy;
    std::map<std::string, std::deque<Round>> m_waiting;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace vx
