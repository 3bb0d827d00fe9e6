/*
 * Takes the decisions for a server through one round at a time: start sorts them into records,
 * switches and commands, sendChecked sends what still fits its slot, and finish closes the round
 * and starts the next. m_busy marks a server from start to finish, while m_waiting holds its later
 * rounds in the order they came. Each path of a round must end in finish, or the server stays busy
 * and its queue stands still. Rounds of different servers do not wait for each other.
 */
#include "triggers/PlayerRuleRunner.h"

#include "connection/GameServer.h"
#include "players/TeamStatus.h"
#include "records/AsyncRecords.h"
#include "records/CheckedPlayerActions.h"
#include "records/PlayerAction.h"
#include "records/ReplyText.h"
#include "rotations/MessageRotationPlayer.h"

namespace vx {

namespace {

bool actsOnPlayer(const PlayerRuleDecision &decision)
{
    return decision.kind == PlayerRuleDecision::Kind::Tell || decision.kind == PlayerRuleDecision::Kind::Kick;
}

// Whatever is not a Tell becomes a kick here, so only decisions that pass actsOnPlayer may come
// in; start sees to that when it fills toSend.
std::string commandOf(const PlayerRuleDecision &decision)
{
    if (decision.kind == PlayerRuleDecision::Kind::Tell)
        return MessageRotationPlayer::tellCommand(decision.player.identifier, decision.reason);
    return playerActionCommand(PlayerActionKind::Kick, decision.player.identifier, decision.reason);
}

} // namespace

PlayerRuleRunner::PlayerRuleRunner(AsyncRecords &records, std::string login, RecordClock clock, Switcher switcher)
    : m_records(records), m_login(std::move(login)), m_clock(std::move(clock)), m_switcher(std::move(switcher))
{
}

// Replies may still be on their way. Their callbacks hold only a weak_ptr to m_alive, which
// expires with this object, so they return before touching a member.
PlayerRuleRunner::~PlayerRuleRunner()
{
    *m_alive = false;
}

ActionRecord PlayerRuleRunner::recordOf(const std::string &server, const PlayerRuleDecision &decision,
                                        std::string result)
{
    ActionRecord record{0, m_clock(), m_login, server, playerRuleDecisionName(decision.kind),
                        decision.player.guid, decision.player.name, playerRuleRecordReason(decision.rule), 0,
                        std::move(result)};
    if (!actsOnPlayer(decision))
        record.name = decision.target; // the rotation or playlist it sets
    m_records.write(ActionWrite{record});
    return record;
}

void PlayerRuleRunner::run(const std::string &server, const std::vector<PlayerRuleDecision> &decisions,
                           GameServer &gameServer, Done done)
{
    // With nothing to do, `done` runs at once, even while another round for the server is under
    // way.
    if (decisions.empty()) {
        if (done)
            done({});
        return;
    }
    if (busy(server)) {
        m_waiting[server].push_back({decisions, &gameServer, std::move(done)});
        return;
    }
    start(server, {decisions, &gameServer, std::move(done)});
}

void PlayerRuleRunner::start(const std::string &server, Round round)
{
    std::vector<ActionRecord> recorded;
    std::vector<PlayerRuleDecision> toSend;
    // The dry run is tested first, so such a decision is recorded whatever its kind and reaches
    // neither the switcher nor the connection.
    for (const PlayerRuleDecision &decision : round.decisions) {
        if (decision.dryRun)
            recorded.push_back(recordOf(server, decision, "dry run"));
        else if (!actsOnPlayer(decision)) {
            if (m_switcher)
                m_switcher(server, decision);
        } else if (isKnownPerson(decision.player))
            toSend.push_back(decision);
    }
    GameServer &gameServer = *round.gameServer;
    Done done = std::move(round.done);
    // Set before the early finish below as well, because finish is what takes the mark off again.
    m_busy.insert(server);
    if (toSend.empty() || !gameServer.isConnected()) {
        finish(server, recorded, done);
        return;
    }

    std::weak_ptr<bool> alive = m_alive;
    gameServer.sendCommandInBackground("teamstatus", [this, alive, server, toSend, &gameServer, recorded,
                                                      done](const RConReply &status) mutable {
        if (!alive.lock())
            return;
        // A failed status passes on an empty list, so no slot is matched against an old reading.
        sendChecked(server, toSend, status.ok() ? parseTeamStatus(status.text) : std::vector<PlayerInst>{},
                    gameServer, std::move(recorded), std::move(done));
    });
}

void PlayerRuleRunner::sendChecked(const std::string &server, const std::vector<PlayerRuleDecision> &decisions,
                                   const std::vector<PlayerInst> &current, GameServer &gameServer,
                                   std::vector<ActionRecord> recorded, Done done)
{
    // `still` and `commands` grow together: the command at i belongs to the decision at i, which
    // is how the replies find their kicks below.
    std::vector<PlayerRuleDecision> still;
    std::vector<std::string> commands;
    for (const PlayerRuleDecision &decision : decisions)
        if (!CheckedPlayerActions::stillInTheirSlots({decision.player}, current).empty()) {
            still.push_back(decision);
            commands.push_back(commandOf(decision));
        }
    if (commands.empty()) {
        finish(server, recorded, done);
        return;
    }
    std::weak_ptr<bool> alive = m_alive;
    gameServer.sendCommandsInBackground(commands, [this, alive, server, still, recorded,
                                                   done](const std::vector<RConReply> &replies) mutable {
        if (!alive.lock())
            return;
        for (std::size_t i = 0; i < still.size() && i < replies.size(); ++i) {
            // Tells are sent but leave no record.
            if (still[i].kind != PlayerRuleDecision::Kind::Kick)
                continue;
            const std::string result = trimmedReply(replies[i].text);
            recorded.push_back(recordOf(server, still[i], replies[i].ok() ? result : "failed: " + result));
        }
        finish(server, recorded, done);
    });
}

void PlayerRuleRunner::finish(const std::string &server, const std::vector<ActionRecord> &recorded, const Done &done)
{
    // The mark goes before `done` runs, so a `done` that calls run again can start a round instead
    // of queueing behind the one that just ended.
    m_busy.erase(server);
    if (done)
        done(recorded);
    const auto waiting = m_waiting.find(server);
    // `done` may have started a new round, and then the waiting one stays queued until that round
    // finishes. A queue that runs empty is erased below, so one found here has a front.
    if (waiting == m_waiting.end() || busy(server))
        return;
    Round next = std::move(waiting->second.front());
    waiting->second.pop_front();
    if (waiting->second.empty())
        m_waiting.erase(waiting);
    start(server, std::move(next));
}

} // namespace vx
