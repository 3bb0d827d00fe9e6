#pragma once

#include "SimOutput.h"
#include "SimState.h"

#include <string>
#include <vector>

namespace vx {

// The server's console: runs the commands of one request against the state
// and prints what the engine prints for each of them.
class SimConsole final {
public:
    explicit SimConsole(SimState &state);
    // A dump without its count and end line, as when its last datagram is lost.
    void cutDumpEnd(bool cut) { m_cutDumpEnd = cut; }

    // Splits the text into commands and runs each in turn (only the first
    // when `firstOnly`, as a modified engine does).
    void execute(const std::string &text, SimOutput &out, bool firstOnly = false);

private:
    using Args = std::vector<std::string>;

    void executeOne(const Args &args, SimOutput &out);
    void dvarDump(SimOutput &out);
    void queryDvar(const SimDvar &dvar, SimOutput &out);
    void setDvar(SimDvar &dvar, const std::string &text, SimOutput &out);
    void setAdminDvar(const Args &args, SimOutput &out);
    SimPlayer *clientFromArgs(const Args &args, SimOutput &out);
    void kickClient(const SimPlayer &player, const std::string &reason, SimOutput &out);
    void clientKick(const Args &args, SimOutput &out);
    void banClient(const Args &args, SimOutput &out);
    void tempBanClient(const Args &args, SimOutput &out);
    void tell(const Args &args);
    // The simulator's own controls: a player's ping and name changed while it runs.
    void setPlayerPing(const Args &args, SimOutput &out);
    void setPlayerName(const Args &args, SimOutput &out);
    SimPlayer *slotFromArgs(const Args &args, SimOutput &out);
    void kick(const Args &args, SimOutput &out);
    void loadMap(const std::string &map);
    void mapCommand(const Args &args, SimOutput &out);
    void mapRotate();
    void resetScores();

    SimState &m_state;
    bool m_cutDumpEnd = false;
};

} // namespace vx
