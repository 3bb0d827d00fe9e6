/*
 * Runs each enforcement round as a chain of callbacks: the players are filtered, the bans in force
 * read, the GUIDs matched, the server connected, the slots read again, and only then are kicks
 * sent and recorded. The server's entry in m_busy marks the round as running, and finish removes
 * it whether or not anyone was kicked. Every callback first checks a weak_ptr to m_alive, so a
 * round whose enforcer has been destroyed stops without touching it and without calling done.
 */
#include "records/FleetBanEnforcer.h"

#include "connection/GameServer.h"
#include "players/TeamStatus.h"
#include "records/AsyncRecords.h"
#include "records/CheckedPlayerActions.h"
#include "records/PlayerAction.h"
#include "records/ReplyText.h"

#include <map>

namespace vx {

FleetBanEnforcer::FleetBanEnforcer(AsyncRecords &records, std::string login, RecordClock clock)
    : m_records(records), m_login(std::move(login)), m_clock(std::move(clock))
{
}

FleetBanEnforcer::~FleetBanEnforcer()
{
    *m_alive = false;
}

void FleetBanEnforcer::enforce(const std::string &server, const std::vector<PlayerInst> &players,
                               GameServer &gameServer, Done done)
{
    // Hands over the server already at hand, so both overloads share one path.
    enforce(server, players, [&gameServer](const ServerReady &ready) { ready(&gameServer); }, std::move(done));
}

void FleetBanEnforcer::enforce(const std::string &server, const std::vector<PlayerInst> &players, Connect connect,
                               Done done)
{
    std::vector<PlayerInst> candidates;
    for (const PlayerInst &player : players)
        if (isKnownPerson(player))
            candidates.push_back(player);
    // Here done runs before enforce returns. Its empty list looks the same whether nobody
    // qualified or another round for this server is still running.
    if (candidates.empty() || busy(server)) {
        if (done)
            done({});
        return;
    }
    // Marked before the bans are asked for, so a second call arriving during that read is turned
    // away. From here on each ending has to go through finish, or the server would stay busy.
    m_busy.insert(server);
    std::weak_ptr<bool> alive = m_alive;
    m_records.activeBans(server, m_clock(),
                         [this, alive, server, candidates, connect = std::move(connect),
                          done](std::vector<ConsoleBan> bans, RecordsResult) mutable {
                             if (alive.lock())
                                 kickBanned(server, candidates, bans, connect, std::move(done));
                         });
}

void FleetBanEnforcer::kickBanned(const std::string &server, const std::vector<PlayerInst> &players,
                                  const std::vector<ConsoleBan> &bans, const Connect &connect, Done done)
{
    // emplace keeps the first ban met for a GUID: with "Cheating" listed before "Spawn camping"
    // for the same player, the kick and its record carry "Cheating".
    std::map<std::string, ConsoleBan> banned;
    for (const ConsoleBan &ban : bans)
        if (ban.holdsOn(server))
            banned.emplace(ban.guid, ban);
    std::vector<PlayerInst> chosen;
    for (const PlayerInst &player : players)
        if (banned.count(player.guid))
            chosen.push_back(player);
    if (chosen.empty()) {
        finish(server, {}, done);
        return;
    }
    std::weak_ptr<bool> alive = m_alive;
    connect([this, alive, server, chosen, banned, done](GameServer *gameServer) {
        if (!alive.lock())
            return;
        // Ends the round with no kick and no record; as the server is no longer busy afterwards, a
        // later call can try again.
        if (!gameServer || !gameServer->isConnected()) {
            finish(server, {}, done);
            return;
        }
        kickStillThere(server, chosen, banned, *gameServer, done);
    });
}

void FleetBanEnforcer::kickStillThere(const std::string &server, const std::vector<PlayerInst> &chosen,
                                      const std::map<std::string, ConsoleBan> &banned, GameServer &gameServer,
                                      Done done)
{
    std::weak_ptr<bool> alive = m_alive;
    gameServer.sendCommandInBackground("teamstatus", [this, alive, server, chosen, banned, &gameServer,
                                                      done](const RConReply &status) {
        if (!alive.lock())
            return;
        // A failed status reply counts as nobody being there: without a fresh reading, a kick by
        // slot could hit someone who has since taken it.
        const std::vector<PlayerInst> still =
            status.ok() ? CheckedPlayerActions::stillInTheirSlots(chosen, parseTeamStatus(status.text))
                        : std::vector<PlayerInst>{};
        if (still.empty()) {
            finish(server, {}, done);
            return;
        }
        // Built in the order of `still`, because the replies are matched to players by index
        // below. at() throws for an unknown GUID, so `still` must hold only players from `chosen`.
        std::vector<std::string> commands;
        for (const PlayerInst &player : still)
            commands.push_back(
                playerActionCommand(PlayerActionKind::Kick, player.identifier, banned.at(player.guid).reason));
        gameServer.sendCommandsInBackground(commands, [this, alive, server, still, banned,
                                                       done](const std::vector<RConReply> &replies) {
            if (!alive.lock())
                return;
            const RecordTime now = m_clock();
            std::vector<ActionRecord> recorded;
            // A player without a reply gets no record, should fewer replies than commands come
            // back.
            for (std::size_t i = 0; i < still.size() && i < replies.size(); ++i) {
                const PlayerInst &player = still[i];
                const ConsoleBan &ban = banned.at(player.guid);
                const std::string result = trimmedReply(replies[i].text);
                // The duration is what remains of the ban, not its full length: one expiring at
                // 1600 and enforced at 1000 is recorded with 600, one without expiry with 0.
                recorded.push_back({0, now, m_login, server, "enforce", player.guid, player.name, ban.reason,
                                    ban.expiresAt ? *ban.expiresAt - now : 0,
                                    replies[i].ok() ? result : "failed: " + result, banScopeText(ban.scope)});
                m_records.write(ActionWrite{recorded.back()});
            }
            finish(server, recorded, done);
        });
    });
}

void FleetBanEnforcer::finish(const std::string &server, const std::vector<ActionRecord> &recorded, const Done &done)
{
    // Cleared before done runs, so that done can itself start the next round for this server.
    m_busy.erase(server);
    if (done)
        done(recorded);
}

} // namespace vx
