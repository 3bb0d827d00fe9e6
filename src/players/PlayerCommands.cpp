/*
 * Turns the Players tab's actions into console commands. Actions on selected players share one
 * path: a line is built for each selected row, the lines go to the server as one batch, and the
 * replies are matched to the players by position. Kicks and bans then post a delayed refresh of
 * the list, whether or not the commands succeeded.
 */
#include "players/PlayerCommands.h"

#include "base/TextUtils.h"
#include "connection/CommandOutcome.h"
#include "connection/GameServer.h"
#include "platform/Alerts.h"
#include "players/PlayerListController.h"
#include "players/PlayerTable.h"

#include <vector>

namespace vx {

PlayerCommands::PlayerCommands(GameServer &server, PlayerTable &table, Alerts &alerts, PlayerListController &list)
    : m_server(server), m_table(table), m_alerts(alerts), m_list(list)
{
}

void PlayerCommands::sendCommandToSelectedPlayers(const std::string &command, const std::string &argument)
{
    // Every selected player's command in one request when they fit.
    const std::vector<PlayerInst> players = m_table.selectedRows();
    std::vector<std::string> lines;
    for (const PlayerInst &player : players) {
        // The client number picks the player, not the name: "clientkick" for client 3 becomes
        // "clientkick 3".
        std::string line = command + " " + player.identifier;
        if (!argument.empty())
            line += " " + argument;
        lines.push_back(std::move(line));
    }
    std::vector<std::string> failures;
    // With nothing selected no request goes out, and the empty failure list ends the method
    // without an alert.
    const auto replies = lines.empty() ? std::vector<RConReply>{} : m_server.sendCommands(lines);
    // Reply i belongs to player i, as the lines were built in the same order; checking both sizes
    // keeps the indexing valid if fewer replies come back.
    for (std::size_t i = 0; i < players.size() && i < replies.size(); ++i)
        if (!replies[i].ok())
            failures.push_back(players[i].name + " (" + std::string(trimmed(replies[i].text, " \n")) + ")");
    if (failures.empty())
        return;

    std::string report = "The following player(s) failed to process the '" + command + "' command: ";
    for (const auto &failure : failures)
        report += "\n  " + failure;
    showCommandFailure(m_alerts, report);
}

void PlayerCommands::kickPlayerButtonPressed()
{
    sendCommandToSelectedPlayers("clientkick");
    m_list.updatePlayerListAfter(kKickRefreshDelay);
}

void PlayerCommands::banPlayerButtonPressed()
{
    sendCommandToSelectedPlayers("banclient");
    m_list.updatePlayerListAfter(kBanRefreshDelay);
}

void PlayerCommands::tempBanPlayerButtonPressed()
{
    sendCommandToSelectedPlayers("tempbanclient");
    m_list.updatePlayerListAfter(kTempBanRefreshDelay);
}

void PlayerCommands::sendMessagePanelDidEnd(const std::string &message)
{
    // Inside one pair of quotes nothing in the message can end the command
    // or start another one.
    if (!message.empty())
        sendCommandToSelectedPlayers("tell", quotedArgument(message));
}

void PlayerCommands::kickAll()
{
    if (!m_alerts.askYesNo("Please Confirm Command", "Do you really want to kick everyone?", "Yes", "No"))
        return;
    const RConReply reply = m_server.sendCommand("kick all");
    // A failure does not return early: the refresh below still runs, so the list shows who is left
    // on the server.
    if (!reply.ok())
        showCommandFailure(m_alerts, "KickAll returned an error: " + reply.text);
    m_list.updatePlayerListAfter(kKickAllRefreshDelay);
}

} // namespace vx
