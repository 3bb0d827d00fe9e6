#pragma once

#include "transport/RConResult.h"

#include <chrono>
#include <string>

namespace vx {

class Alerts;
class GameServer;
class PlayerListController;
class PlayerTable;

// The Players tab's actions on the selected players, and kick-everyone.
class PlayerCommands final {
public:
    static constexpr std::chrono::seconds kKickRefreshDelay{5};
    static constexpr std::chrono::seconds kBanRefreshDelay{5};
    static constexpr std::chrono::seconds kTempBanRefreshDelay{1};
    static constexpr std::chrono::seconds kKickAllRefreshDelay{5};

    PlayerCommands(GameServer &server, PlayerTable &table, Alerts &alerts, PlayerListController &list);

    // "<command> <client number>[ <argument>]" to every selected player in
    // table order; the ones that fail are reported together at the end. The
    // argument goes out as given: a caller passing outside text quotes it.
    void sendCommandToSelectedPlayers(const std::string &command, const std::string &argument = {});

    void kickPlayerButtonPressed();
    void banPlayerButtonPressed();
    void tempBanPlayerButtonPressed();
    // The message sheet has closed; a cancelled sheet leaves an empty text.
    void sendMessagePanelDidEnd(const std::string &message);
    void kickAll();

private:
    GameServer &m_server;
    PlayerTable &m_table;
    Alerts &m_alerts;
    PlayerListController &m_list;
};

} // namespace vx
