/*
 * Enforces the bans the console keeps by kicking banned players whenever the player list is read.
 * A refresh records who was seen, lifts bans that ran out, asks for those in force and hands them
 * to enforce(), which kicks in the background and records the outcome. Between refreshes a timer
 * asks whether the server has bans and, if so, has the list read, which leads back to the refresh
 * path. Answers arrive later on the main thread, so callbacks check that this object still lives
 * and, before acting on bans, that the server is still the same.
 */
#include "records/ConsoleBanKeeper.h"

#include "connection/GameServer.h"
#include "platform/Alerts.h"
#include "players/PlayerCommands.h"
#include "players/PlayerListController.h"
#include "records/AsyncRecords.h"
#include "records/PlayerAction.h"
#include "records/ReplyText.h"

#include <map>

namespace vx {

// An interval of zero or less turns the timed watch off; bans are then enforced at list refreshes
// alone.
ConsoleBanKeeper::ConsoleBanKeeper(RecordsContext context, std::chrono::seconds watchInterval)
    : m_context(std::move(context)), m_watchInterval(watchInterval)
{
    m_subscription =
        m_context.list.refreshed().subscribe([this](const std::vector<PlayerInst> &rows) { refreshed(rows); });
    armWatch();
}

// The next look comes one interval after the last read of the list.
void ConsoleBanKeeper::armWatch()
{
    // The old timer is stopped first, so at most one is running however often refreshes come.
    m_context.scheduler.stopTimer(m_watchTimer);
    m_watchTimer = kNoTimer;
    if (m_watchInterval.count() > 0)
        m_watchTimer = m_context.scheduler.startTimer(m_watchInterval, false, [this] { watch(); });
}

ConsoleBanKeeper::~ConsoleBanKeeper()
{
    *m_alive = false;
    // Both the timer and the subscription call back into this object, so they must be gone before
    // its members are.
    m_context.scheduler.stopTimer(m_watchTimer);
    m_context.list.refreshed().unsubscribe(m_subscription);
}

void ConsoleBanKeeper::refreshed(const std::vector<PlayerInst> &rows)
{
    AsyncRecords *records = m_context.records;
    if (!records)
        return;
    armWatch();
    const RecordTime now = m_context.clock();
    const std::string server = m_context.serverName();

    // Bots and the connecting have no GUID to remember them by.
    std::vector<PlayerSighting> seen;
    seen.reserve(rows.size());
    // The raw name is preferred, with the listed name standing in when it is empty.
    for (const PlayerInst &row : rows)
        if (!row.guid.empty() && row.guid != "0")
            seen.push_back({row.guid, row.rawName.empty() ? row.name : row.rawName, row.ipaddress});
    records->write(RefreshWrite{server, std::move(seen), now});

    // Queued before the bans are asked for. The records thread keeps that order, so a ban that has
    // just run out is lifted before the list is read.
    liftExpiredBans();

    std::weak_ptr<bool> alive = m_alive;
    // Rows, server and time are captured by value: the answer comes after this call has returned,
    // and it must be applied to the list it was asked for.
    records->activeBans(server, now, [this, alive, rows, server, now](std::vector<ConsoleBan> bans, RecordsResult) {
        if (alive.lock())
            enforce(rows, server, now, bans);
    });
}

void ConsoleBanKeeper::enforce(const std::vector<PlayerInst> &rows, const std::string &server, RecordTime now,
                               const std::vector<ConsoleBan> &bans)
{
    // The list may have come from a server the console has left since.
    if (bans.empty() || !m_context.server.isConnected() || m_context.serverName() != server)
        return;
    // emplace keeps the first ban for a GUID, so a player banned twice is kicked once, with the
    // first ban's reason. The pointers into bans are good for this call, which is as long as the
    // map lives.
    std::map<std::string, const ConsoleBan *> banned;
    for (const ConsoleBan &ban : bans)
        banned.emplace(ban.guid, &ban);
    // Kicked in the background, as the refresh that found them may have been:
    // the window's input never waits for it. The list is read again once
    // after the kicks that went through.
    std::weak_ptr<bool> alive = m_alive;
    auto refreshAsked = std::make_shared<bool>(false); // once for this round of kicks
    for (const PlayerInst &row : rows) {
        const auto found = banned.find(row.guid);
        if (found == banned.end())
            continue;
        const ConsoleBan &ban = *found->second;
        // The length recorded is the time left, not the original one: a ban ending 90 seconds from
        // now is recorded as 90, and one without an end as 0. The result is filled in when the
        // reply comes.
        ActionRecord enforced{0,        now,        m_context.login, server, "enforce", row.guid, row.name,
                              ban.reason, ban.expiresAt ? *ban.expiresAt - now : 0, {}, banScopeText(ban.scope)};
        m_context.server.sendCommandInBackground(
            playerActionCommand(PlayerActionKind::Kick, row.identifier, ban.reason),
            [this, alive, enforced, refreshAsked](const RConReply &reply) mutable {
                if (!alive.lock())
                    return;
                const std::string result = trimmedReply(reply.text);
                enforced.result = reply.ok() ? result : "failed: " + result;
                // The records are looked up again here, because they may have been detached while
                // the kick was under way.
                if (m_context.records)
                    m_context.records->write(ActionWrite{enforced});
                // The flag is shared by the callbacks of this round: if three kicks succeed, the
                // first asks for the refresh and the other two do not. A failed kick leaves it
                // unset for the next.
                if (reply.ok() && !*refreshAsked) {
                    *refreshAsked = true;
                    m_context.list.updatePlayerListAfter(PlayerCommands::kKickRefreshDelay);
                }
            });
    }
}

// Between refreshes of the Players tab (another tab shown, no auto-refresh)
// the list is read only for a server that has console bans.
void ConsoleBanKeeper::watch()
{
    // Armed again before the early returns, so the watch goes on while the console is disconnected
    // or has no records.
    armWatch();
    AsyncRecords *records = m_context.records;
    if (!records || !m_context.server.isConnected())
        return;
    const RecordTime now = m_context.clock();
    const std::string server = m_context.serverName();
    std::weak_ptr<bool> alive = m_alive;
    // Nobody is kicked from here, since no current rows are at hand; reading the list brings them,
    // and the refresh does the kicking.
    records->activeBans(server, now, [this, alive, server](std::vector<ConsoleBan> bans, RecordsResult) {
        if (alive.lock() && !bans.empty() && m_context.server.isConnected() && m_context.serverName() == server)
            m_context.list.updatePlayerListWhicheverTab();
    });
}

// Asks and returns the answer without lifting anything; the caller does that. An empty list gives
// false without a question. A single ban is named in the question itself, several are listed below
// it with their server or scope.
bool ConsoleBanKeeper::confirmLift(const std::vector<ConsoleBan> &bans)
{
    if (bans.empty())
        return false;
    std::string text = bans.size() == 1 ? "Lift the console's ban on " + bans[0].name + " (GUID " + bans[0].guid + ")?"
                                        : "Lift the console's bans on these players?";
    if (bans.size() > 1)
        for (const ConsoleBan &ban : bans)
            text += "\n  " + ban.name + " (GUID " + ban.guid + ", " +
                    (ban.scope == BanScope::EveryServer ? std::string(banScopeText(ban.scope)) : ban.server) + ")";
    text += "\nThe console stops kicking " + std::string(bans.size() == 1 ? "him" : "them") +
            ". A ban the server keeps itself (a ban, or a temporary ban not yet run out) stays on the server.";
    return m_context.alerts.askYesNo(kLiftTitle, text, "Lift", "Cancel");
}

// Calls done whether or not there are records: at once without them, later on the main thread with
// them. Callers must cope with both.
void ConsoleBanKeeper::liftExpiredBans(std::function<void()> done)
{
    AsyncRecords *records = m_context.records;
    if (!records) {
        if (done)
            done();
        return;
    }
    records->liftExpiredBans(m_context.clock(), m_context.login, [done = std::move(done)](std::vector<ConsoleBan>) {
        if (done)
            done();
    });
}

// Without records, done hears the failure before this call returns; otherwise it hears the result
// of the write later.
void ConsoleBanKeeper::liftBan(const ConsoleBan &ban, std::function<void(RecordsResult)> done)
{
    AsyncRecords *records = m_context.records;
    if (!records) {
        if (done)
            done(RecordsResult::failure("The console has no records."));
        return;
    }
    const RecordTime now = m_context.clock();
    // The lift and its action travel in one write. The action names the server the ban was made
    // on, which need not be the one connected now.
    records->write(LiftWrite{ban.id, m_context.login, now,
                             {0, now, m_context.login, ban.server, "lift", ban.guid, ban.name, ban.reason, 0,
                              "lifted"}},
                   std::move(done));
}

} // namespace vx
