#include "players/PlayerCommands.h"

#include "base/TextUtils.h"
#include "platform/Alerts.h"
#include "connection/GameServer.h"
#include "players/PlayerListController.h"
#include "players/PlayerTable.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

namespace vx {

namespace {

constexpr const char *kFailureTitle = "Remote Command Failure";

std::string_view trimSpacesAndLineFeeds(std::string_view text) { return trimmed(text, " \n"); }

// How the engine begins a line when it refuses a command on a client number;
// the exchange itself succeeds.
constexpr std::array<std::string_view, 4> kRefusalStarts{"Bad slot number: ", "Bad client slot: ",
                                                         "No player specified.", "Can't ban user, GUID is 0"};

bool isRefusalLine(std::string_view line)
{
    for (const std::string_view start : kRefusalStarts)
        if (startsWithString(line, start))
            return true;
    return startsWithString(line, "This GUID (") && line.find(") is already banned") != std::string_view::npos;
}

bool isRefusal(std::string_view reply)
{
    // "Client N is not active" counts wherever it stands.
    if (reply.find("is not active") != std::string_view::npos)
        return true;
    std::size_t start = 0;
    while (start < reply.size()) {
        const std::size_t end = std::min(reply.find('\n', start), reply.size());
        if (isRefusalLine(reply.substr(start, end - start)))
            return true;
        start = end + 1;
    }
    return false;
}

} // namespace

bool PlayerCommands::isFailedReply(const RConReply &reply)
{
    return !reply.ok() || isRefusal(stringByStrippingColorCodes(reply.text));
}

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
        if (!isFailedReply(reply))
            continue;
        failures.push_back(player.name + " (" +
                           std::string(trimSpacesAndLineFeeds(stringByStrippingColorCodes(reply.text))) + ")");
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
    if (!reply.ok())
        m_alerts.showAlert(kFailureTitle, "KickAll returned an error: " + reply.text);
    m_list.updatePlayerListAfter(kKickAllRefreshDelay);
}

} // namespace vx
