/*
 * Sends kicks and bans to chosen players after reading the slots again, then checks at the next
 * list refresh whether they left. actOn() filters the choice through stillInTheirSlots(), sends
 * the commands together and passes each reply to record(), which sorts successes from failures and
 * queues the records. The successes become the pending check, which checkLeft() uses up at the
 * next refresh. offerAgain() may then lead back into actOn(), so a repeated command goes through
 * the same slot check as the first.
 */
#include "records/CheckedPlayerActions.h"

#include "connection/CommandOutcome.h"
#include "connection/GameServer.h"
#include "platform/Alerts.h"
#include "platform/Scheduler.h"
#include "players/PlayerListController.h"
#include "players/PlayerTable.h"
#include "players/TeamStatus.h"
#include "records/BanDuration.h"
#include "records/AsyncRecords.h"
#include "records/ReplyText.h"

#include <algorithm>

namespace vx {

namespace {

// The same player as chosen: a GUID of 0 (a bot) says nothing, so then the
// slot must match as well.
bool samePlayer(const PlayerInst &a, const PlayerInst &b)
{
    if (a.guid != b.guid || a.name != b.name)
        return false;
    return a.guid != "0" || a.identifier == b.identifier;
}

} // namespace

// m_self is the life token for posted work: tasks hold it weakly, and it expires with this object,
// so a late task finds nothing to call.
CheckedPlayerActions::CheckedPlayerActions(RecordsContext context)
    : m_context(std::move(context)), m_self(std::make_shared<CheckedPlayerActions *>(this))
{
    m_subscription =
        m_context.list.refreshed().subscribe([this](const std::vector<PlayerInst> &rows) { checkLeft(rows); });
}

CheckedPlayerActions::~CheckedPlayerActions()
{
    // The subscription captures this, so it must end before the object does.
    m_context.list.refreshed().unsubscribe(m_subscription);
}

void CheckedPlayerActions::actOnSelection(PlayerActionKind kind, const Options &options)
{
    actOn(kind, options, m_context.table.selectedRows());
}

void CheckedPlayerActions::actOn(PlayerActionKind kind, const Options &options, const std::vector<PlayerInst> &chosen)
{
    const auto delay = playerActionRefreshDelay(kind);
    const std::string word = playerActionCommandWord(kind);
    // With nobody chosen no command goes out, but the list is still refreshed.
    if (chosen.empty()) {
        m_context.list.updatePlayerListAfter(delay);
        return;
    }

    // One fresh look at the slots for all the chosen players.
    const RConReply status = m_context.server.sendCommand("teamstatus");
    // Without a fresh slot list nobody can be checked, so nothing is sent, recorded or left
    // pending.
    if (!status.ok()) {
        showCommandFailure(m_context.alerts, "The player list could not be read again, so '" + word +
                                                 "' was sent to nobody: " + trimmedReply(status.text));
        m_context.list.updatePlayerListAfter(delay);
        return;
    }
    std::vector<std::string> changed, failures;
    std::vector<PlayerInst> sent;
    const std::vector<PlayerInst> still = stillInTheirSlots(chosen, parseTeamStatus(status.text), &changed);
    // The commands of every player still there in one request when they fit.
    std::vector<std::string> commands;
    // Commands are built in the order of the checked players, because replies are matched to
    // players by position below.
    for (const PlayerInst &player : still)
        commands.push_back(playerActionCommand(kind, player.identifier, options.reason));
    const auto replies = commands.empty() ? std::vector<RConReply>{} : m_context.server.sendCommands(commands);
    for (std::size_t i = 0; i < still.size() && i < replies.size(); ++i)
        record(kind, options, still[i], replies[i], failures, sent);

    if (!changed.empty()) {
        std::string text = "The '" + word +
                           "' command was not sent to these slots, because the player chosen has "
                           "left them:";
        for (const auto &line : changed)
            text += "\n  " + line;
        m_context.alerts.showAlert(kChangedTitle, text);
    }
    if (!failures.empty()) {
        std::string text = "The following player(s) failed to process the '" + word + "' command: ";
        for (const auto &line : failures)
            text += "\n  " + line;
        showCommandFailure(m_context.alerts, text);
    }
    // Set before the refresh is asked for, so that the refresh finds it. It replaces an earlier
    // check still waiting; a round where no command succeeded leaves the earlier one in place.
    if (!sent.empty())
        m_pending = Pending{kind, options, sent, m_context.clock()};
    m_context.list.updatePlayerListAfter(delay);
}

// Looks players up by slot, not by GUID, because the command names the slot. A player who has
// moved from slot 3 to slot 5 therefore counts as gone from slot 3 and is reported, not followed.
// The result keeps the order of the choice and holds the rows as chosen, not as read now.
std::vector<PlayerInst> CheckedPlayerActions::stillInTheirSlots(const std::vector<PlayerInst> &chosen,
                                                                const std::vector<PlayerInst> &current,
                                                                std::vector<std::string> *changed)
{
    std::vector<PlayerInst> still;
    for (const PlayerInst &player : chosen) {
        const auto now = std::find_if(current.begin(), current.end(),
                                      [&](const PlayerInst &row) { return row.identifier == player.identifier; });
        if (now != current.end() && samePlayer(*now, player))
            still.push_back(player);
        else if (changed && now == current.end())
            changed->push_back("Slot " + player.identifier + " (" + player.name + "): nobody holds it now");
        else if (changed)
            changed->push_back("Slot " + player.identifier + " (" + player.name + "): " + now->name + " (GUID " +
                               now->guid + ") holds it now");
    }
    return still;
}

// Sorts one reply into the failures or the sent players, then queues up to two writes: the action,
// and the ban when the console has to keep it. Without records the sorting still happens, so the
// alert and the later check work the same.
void CheckedPlayerActions::record(PlayerActionKind kind, const Options &options, const PlayerInst &player,
                                  const RConReply &reply, std::vector<std::string> &failures,
                                  std::vector<PlayerInst> &sent)
{
    const std::string reason = options.reason;
    const bool failed = !reply.ok();
    const std::string result = trimmedReply(reply.text);
    if (failed)
        failures.push_back(player.name + " (" + result + ")");
    else
        sent.push_back(player);

    AsyncRecords *records = m_context.records;
    if (!records)
        return;
    const RecordTime now = m_context.clock();
    const std::string server = m_context.serverName();
    const std::int64_t serverSeconds = BanDuration::serverSeconds(m_context.server.dvarValue("sv_kickBanTime"));
    // A temporary ban without a length takes the server's own. Asked for 600 with a server time of
    // 300, the ban lasts 600 and the console keeps it; asked for 120, it is recorded as 300 and,
    // for this server alone, left to the server.
    const std::int64_t seconds = kind == PlayerActionKind::TempBan ? options.banSeconds.value_or(serverSeconds) : 0;
    // The server holds every temporary ban its own time at least: a shorter
    // one asked for lasts that long, and is recorded so.
    const std::int64_t lasts = kind == PlayerActionKind::TempBan ? std::max(seconds, serverSeconds) : 0;
    // Bans the console keeps: every ban, a temporary ban the server's own
    // would end too soon, and one for every server (the others know nothing
    // of it). A GUID of 0 names nobody. A ban sent again replaces the one
    // before it.
    const bool keep = kind == PlayerActionKind::Ban ||
                      (kind == PlayerActionKind::TempBan && (BanDuration::consoleKeeps(seconds, serverSeconds) ||
                                                             options.scope == BanScope::EveryServer));
    // A failed command leaves no ban behind, or the console would go on enforcing one the server
    // never carried out.
    const bool kept = !failed && keep && player.guid != "0" && !player.guid.empty();
    // The action is written even when the command failed, with the reply marked as such; its scope
    // stays empty unless a ban is kept. It goes before the ban, and the records thread keeps that
    // order.
    records->write(ActionWrite{{0, now, m_context.login, server, playerActionRecordName(kind), player.guid,
                                player.name, reason, lasts, failed ? "failed: " + result : result,
                                kept ? banScopeText(options.scope) : ""}});
    if (!kept)
        return;
    ConsoleBan ban{0,   server, player.guid, player.name, reason, m_context.login, now, std::nullopt, std::nullopt, {},
                   options.scope};
    // A full ban keeps its expiry empty, which means it has no end.
    if (kind == PlayerActionKind::TempBan)
        ban.expiresAt = now + seconds;
    records->write(BanWrite{std::move(ban)});
}

void CheckedPlayerActions::checkLeft(const std::vector<PlayerInst> &rows)
{
    if (!m_pending)
        return;
    // Taken out before anything else, so one refresh settles the check whatever it finds. The
    // reset is needed because moving from the value leaves the optional engaged.
    const Pending pending = std::move(*m_pending);
    m_pending.reset();
    // A check exactly 60 seconds old still counts; at 61 it is dropped without a question.
    if (m_context.clock() - pending.at > kCheckLifetimeSeconds)
        return;
    std::vector<PlayerInst> stillThere;
    for (const PlayerInst &gone : pending.players) {
        // He may be back in another slot already; the row as listed now is
        // the one to act on.
        const auto found = std::find_if(rows.begin(), rows.end(), [&](const PlayerInst &row) {
            // With a real GUID the slot is left out of the comparison, so someone who reconnected
            // into another slot is found. Bots share the GUID 0, so for them the slot must match
            // too.
            return gone.guid != "0" ? row.guid == gone.guid && row.name == gone.name : samePlayer(row, gone);
        });
        if (found != rows.end())
            stillThere.push_back(*found);
    }
    if (stillThere.empty())
        return;
    // Asked outside the refresh, which is still showing its rows.
    std::weak_ptr<CheckedPlayerActions *> self = m_self;
    // The task owns copies of the check and the rows, since the refresh's own rows may be gone
    // when it runs.
    m_context.scheduler.postDelayed(std::chrono::milliseconds(0), [self, pending, stillThere] {
        if (const auto alive = self.lock())
            (*alive)->offerAgain(pending, stillThere);
    });
}

// Asks once for the whole group. On yes, actOn() gets the rows with their present slots and reads
// the slots again, so someone who leaves while the question is open gets nothing. A successful
// repeat sets up a new check, so the question can come back.
void CheckedPlayerActions::offerAgain(const Pending &pending, const std::vector<PlayerInst> &stillThere)
{
    std::string text = "These players are still on the server after the '" +
                       std::string(playerActionCommandWord(pending.kind)) + "' command:";
    for (const PlayerInst &player : stillThere)
        text += "\n  " + player.name + " (slot " + player.identifier + ")";
    text += "\nSend the command again?";
    if (m_context.alerts.askYesNo(kStillPresentTitle, text, "Send Again", "Cancel"))
        actOn(pending.kind, pending.options, stillThere);
}

} // namespace vx
