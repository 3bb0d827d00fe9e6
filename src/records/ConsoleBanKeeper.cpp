#include "records/ConsoleBanKeeper.h"

#include "connection/GameServer.h"
#include "platform/Alerts.h"
#include "players/PlayerCommands.h"
#include "players/PlayerListController.h"
#include "records/PlayerAction.h"
#include "records/RecordsStore.h"
#include "records/ReplyText.h"

#include <map>

namespace vx {

ConsoleBanKeeper::ConsoleBanKeeper(RecordsContext context) : m_context(std::move(context))
{
    m_subscription =
        m_context.list.refreshed().subscribe([this](const std::vector<PlayerInst> &rows) { refreshed(rows); });
}

ConsoleBanKeeper::~ConsoleBanKeeper()
{
    m_context.list.refreshed().unsubscribe(m_subscription);
}

void ConsoleBanKeeper::refreshed(const std::vector<PlayerInst> &rows)
{
    RecordsStore *store = m_context.store;
    if (!store)
        return;
    const RecordTime now = m_context.clock();
    const std::string server = m_context.serverName();

    // Bots and the connecting have no GUID to remember them by. A refresh
    // never alerts: a store that fails here keeps its error to itself.
    std::vector<PlayerSighting> seen;
    seen.reserve(rows.size());
    for (const PlayerInst &row : rows)
        if (!row.guid.empty() && row.guid != "0")
            seen.push_back({row.guid, row.rawName.empty() ? row.name : row.rawName, row.ipaddress});
    store->recordRefresh(server, seen, now);

    liftExpiredBans();

    std::map<std::string, ConsoleBan> banned;
    for (ConsoleBan &ban : store->activeBans(server, now))
        banned.emplace(ban.guid, std::move(ban));
    if (banned.empty())
        return;
    bool kicked = false;
    for (const PlayerInst &row : rows) {
        const auto found = banned.find(row.guid);
        if (found == banned.end())
            continue;
        const ConsoleBan &ban = found->second;
        const RConReply reply =
            m_context.server.sendCommand(playerActionCommand(PlayerActionKind::Kick, row.identifier, ban.reason));
        const bool failed = !reply.ok();
        kicked = kicked || !failed;
        const std::string result = trimmedReply(reply.text);
        store->recordAction({0, now, m_context.login, server, "enforce", row.guid, row.name, ban.reason,
                             ban.expiresAt ? *ban.expiresAt - now : 0, failed ? "failed: " + result : result});
    }
    if (kicked)
        m_context.list.updatePlayerListAfter(PlayerCommands::kKickRefreshDelay);
}

void ConsoleBanKeeper::liftExpiredBans()
{
    RecordsStore *store = m_context.store;
    if (!store)
        return;
    const RecordTime now = m_context.clock();
    for (const ConsoleBan &ban : store->liftExpiredBans(now))
        store->recordAction(
            {0, now, m_context.login, ban.server, "expire", ban.guid, ban.name, ban.reason, 0, "the ban ran out"});
}

bool ConsoleBanKeeper::confirmLift(const std::vector<ConsoleBan> &bans)
{
    if (bans.empty())
        return false;
    std::string text = bans.size() == 1 ? "Lift the console's ban on " + bans[0].name + " (GUID " + bans[0].guid + ")?"
                                        : "Lift the console's bans on these players?";
    if (bans.size() > 1)
        for (const ConsoleBan &ban : bans)
            text += "\n  " + ban.name + " (GUID " + ban.guid + ", " + ban.server + ")";
    text += "\nThe console stops kicking " + std::string(bans.size() == 1 ? "him" : "them") +
            ". A ban the server keeps itself (a ban, or a temporary ban not yet run out) stays on the server.";
    return m_context.alerts.askYesNo(kLiftTitle, text, "Lift", "Cancel");
}

RecordsResult ConsoleBanKeeper::liftBan(const ConsoleBan &ban)
{
    RecordsStore *store = m_context.store;
    if (!store)
        return RecordsResult::failure("The console has no records.");
    const RecordTime now = m_context.clock();
    RecordsResult result = store->liftBan(ban.id, m_context.login, now);
    if (result.ok)
        store->recordAction({0, now, m_context.login, ban.server, "lift", ban.guid, ban.name, ban.reason, 0, "lifted"});
    return result;
}

} // namespace vx
