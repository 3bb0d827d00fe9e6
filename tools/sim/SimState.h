#pragma once

#include "SimDvar.h"
#include "SimPlayer.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace vx {

// A change to the player slots that happens by itself once the server has
// answered a given number of "status"/"teamstatus" commands, so that tests
// see players join, leave and reconnect between two refreshes.
struct SimPlayerEvent {
    enum class Kind { Join, Leave, Reconnect, SetPing };
    int afterStatusCount = 0;
    Kind kind = Kind::Join;
    SimPlayer player;         // Join: the whole row; otherwise player.slot
    std::string address;      // Reconnect
    SimClientState state = SimClientState::Active; // SetPing
    int ping = 0;             // SetPing
};

// One message that "say" (to everybody) or "tell" (to one client) put on
// the players' screens, with its text as the engine's arguments read it.
struct SimBroadcast {
    std::string command; // "say" or "tell", in lower case
    std::string target;  // tell: the client number as given; say: empty
    std::string text;

    bool operator==(const SimBroadcast &) const = default;
};

// Everything the simulated server knows: its dvars, its client slots, the
// scripted player changes and the restricted-access allow-list.
class SimState final {
public:
    // An unranked Black Ops server with bots, a rotation and playlists off.
    static SimState makeDefault(const std::string &rconPassword);

    // Dvars are looked up ignoring case, as the engine does.
    SimDvar *findDvar(const std::string &name);
    const SimDvar *findDvar(const std::string &name) const;
    void addDvar(SimDvar dvar);          // replaces a dvar of the same name
    bool removeDvar(const std::string &name);
    const std::map<std::string, SimDvar> &dvars() const { return m_dvars; }
    // Sets a value without any check (state files, map loads).
    void setValue(const std::string &name, const std::string &value);
    std::string value(const std::string &name) const;
    void addExtraDvars(int count);

    bool isRanked() const;
    void setRanked(bool ranked);
    void setPlaylistsEnabled(bool enabled);
    void applyLatched();

    std::map<int, SimPlayer> &players() { return m_players; }
    const std::map<int, SimPlayer> &players() const { return m_players; }
    void addPlayer(SimPlayer player);
    void clearPlayers(); // keeps the democlient
    void removeBots();
    int maxClients() const;

    std::vector<SimPlayerEvent> &events() { return m_events; }
    void noteStatusPrinted();

    // Once a name is allowed, only allowed commands and dvars are known.
    void allow(const std::string &name) { m_allowList.insert(key(name)); }
    bool allows(const std::string &name) const;

    std::set<std::int32_t> &bannedGuids() { return m_bannedGuids; }
    const std::set<std::int32_t> &bannedGuids() const { return m_bannedGuids; }

    // What "tell" and "say" delivered, in order: "tell SLOT: TEXT" to an
    // active client, "say: TEXT" to everyone.
    std::vector<std::string> messages() const
    {
        std::vector<std::string> lines;
        for (const SimBroadcast &b : m_broadcasts)
            lines.push_back(b.command == "say" ? "say: " + b.text : "tell " + b.target + ": " + b.text);
        return lines;
    }

    // Every "say" and every "tell" to an active client so far, oldest first.
    std::vector<SimBroadcast> &broadcasts() { return m_broadcasts; }
    const std::vector<SimBroadcast> &broadcasts() const { return m_broadcasts; }

private:
    static std::string key(const std::string &name);

    std::map<std::string, SimDvar> m_dvars; // key: name in lower case
    std::map<int, SimPlayer> m_players;
    std::vector<SimPlayerEvent> m_events;
    int m_statusCount = 0;
    std::set<std::string> m_allowList;      // lower case
    std::set<std::int32_t> m_bannedGuids;
    std::vector<SimBroadcast> m_broadcasts;
};

SimPlayer simDemoClient();
// Registers the settings that the scripts of `gametype` ("tdm") create.
void simAddGametypeDvars(SimState &state, const std::string &gametype);

} // namespace vx
