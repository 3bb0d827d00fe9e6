#include "players/PlayerCommands.h"

#include "platform/Alerts.h"
#include "connection/GameServer.h"
#include "players/PlayerListController.h"
#include "players/PlayerTable.h"

#include <string_view>
#include <vector>

namespace vx {

namespace {

constexpr const char *kFailureTitle = "Remote Command Failure";

std::string_view trimSpacesAndLineFeeds(std::string_view text)
{
    const auto first = text.find_first_not_of(" \n");
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(" \n");
    return text.substr(first, last - first + 1);
}

} // namespace

PlayerCommands::PlayerCommands(GameServer &server, PlayerTable &table, Alerts &alerts, PlayerListController &list)
    : m_server(server), m_table(table), m_alerts(alerts), m_list(list)
{
}

void PlayerCommands::sendCommandToSelectedPlayers(const std::string &command, const std::string &argument)
{
    std::vector<std::string> failures;
    for (const PlayerInst &player : m_table.selectedRows()) {
        std::string line = command + " " + player.identifier;
        if (!argument.empty())
            line += " " + argument;
        const RConReply reply = m_server.sendCommand(line);
        // The engine answers a client number that has left with a printed
        // "Client N is not active", which is a successful exchange.
        if (reply.ok() && reply.text.find("is not active") == std::string::npos)
            continue;
        failures.push_back(player.name + " (" + std::string(trimSpacesAndLineFeeds(reply.text)) + ")");
    }
    if (failures.empty())
        return;

    std::string report = "The following player(s) failed to process the '" + command + "' command: ";
    for (const auto &failure : failures)
        report += "\n  " + failure;
    m_alerts.showAlert(kFailureTitle, report);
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
    if (!message.empty())
        sendCommandToSelectedPlayers("tell", message);
}

void PlayerCommands::kickAll()
{
    if (!m_alerts.askYesNo("Please Confirm Command", "Do you really want to kick everyone?", "Yes", "No"))
        return;
    const RConReply reply = m_server.sendCommand("kick all");
    if (!reply.ok())
        m_alerts.showAlert(kFailureTitle, "KickAll returned an error: " + reply.text);
    m_list.updatePlayerListAfter(kKickAllRefreshDelay);
}

} // namespace vx
