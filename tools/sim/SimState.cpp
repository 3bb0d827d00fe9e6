/*
 * Holds the dvars and client slots that the simulator reads and changes. Every dvar lookup goes
 * through key, which lowers the name, and value and setValue build on findDvar. Players are keyed
 * by slot number, with slot 0 treated as the democlient's. noteStatusPrinted advances a counter
 * and applies the scripted player events that match it. The class does no locking, so callers on
 * several threads must serialise access themselves.
 */
#include "SimState.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace vx {

SimPlayer simDemoClient()
{
    SimPlayer demo;
    demo.slot = 0;
    demo.name = "democlient";
    demo.address = "unknown";
    demo.qport = 1773;
    demo.rate = 5000;
    return demo;
}

std::string SimState::key(const std::string &name)
{
    std::string lower = name;
    // tolower is undefined for negative char values, hence the unsigned char parameter.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

SimDvar *SimState::findDvar(const std::string &name)
{
    auto it = m_dvars.find(key(name));
    return it == m_dvars.end() ? nullptr : &it->second;
}

const SimDvar *SimState::findDvar(const std::string &name) const
{
    auto it = m_dvars.find(key(name));
    return it == m_dvars.end() ? nullptr : &it->second;
}

void SimState::addDvar(SimDvar dvar)
{
    // The key is taken before dvar is moved from.
    const auto k = key(dvar.name);
    m_dvars[k] = std::move(dvar);
}

bool SimState::removeDvar(const std::string &name) { return m_dvars.erase(key(name)) > 0; }

void SimState::setValue(const std::string &name, const std::string &value)
{
    if (auto *dvar = findDvar(name))
        dvar->value = value;
    else
        addDvar(simStringDvar(name, value));
}

// A missing dvar and an empty one both give an empty string; use findDvar to tell them apart.
std::string SimState::value(const std::string &name) const
{
    const auto *dvar = findDvar(name);
    return dvar ? dvar->value : std::string();
}

void SimState::addExtraDvars(int count)
{
    for (int i = 1; i <= count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "sim_extra_%05d", i);
        addDvar(simStringDvar(name, "generated value " + std::to_string(i)));
    }
}

bool SimState::isRanked() const
{
    const auto ranked = value("sv_ranked");
    return ranked == "2" || ranked == "4";
}

// Dvars that do not exist are skipped, not created. Leaving ranked mode restores the vote default
// and makes playlist_enabled writable, but its value stays as it was.
void SimState::setRanked(bool ranked)
{
    if (auto *dvar = findDvar("sv_ranked"))
        dvar->value = ranked ? "2" : "0";
    if (auto *vote = findDvar("g_allowVote"))
        vote->value = ranked ? "0" : vote->defaultValue;
    if (auto *playlists = findDvar("playlist_enabled")) {
        // A ranked licence registers the playlist switch on and read-only.
        playlists->readOnly = ranked;
        if (ranked)
            playlists->value = playlists->defaultValue = "1";
    }
    if (ranked)
        removeBots();
}

void SimState::setPlaylistsEnabled(bool enabled)
{
    if (auto *dvar = findDvar("playlist_enabled"))
        dvar->value = enabled ? "1" : "0";
}

void SimState::applyLatched()
{
    for (auto &[name, dvar] : m_dvars) {
        if (dvar.latched) {
            dvar.value = *dvar.latched;
            dvar.latched.reset();
        }
    }
}

void SimState::addPlayer(SimPlayer player)
{
    const int slot = player.slot;
    m_players[slot] = std::move(player);
}

void SimState::clearPlayers()
{
    // Slot 0 is where simDemoClient puts the democlient.
    std::erase_if(m_players, [](const auto &entry) { return entry.first != 0; });
}

void SimState::removeBots()
{
    std::erase_if(m_players, [](const auto &entry) { return entry.second.bot; });
}

// Missing, non-numeric, zero and negative values all give 18.
int SimState::maxClients() const
{
    const int value = std::atoi(this->value("sv_maxclients").c_str());
    return value > 0 ? value : 18;
}

// The counter goes up first, so an event with afterStatusCount 1 applies on the first call. The
// match is exact: an event added for a count already passed never runs. Events sharing a count
// apply in list order.
void SimState::noteStatusPrinted()
{
    ++m_statusCount;
    for (const auto &event : m_events) {
        if (event.afterStatusCount != m_statusCount)
            continue;
        switch (event.kind) {
        case SimPlayerEvent::Kind::Join:
            addPlayer(event.player);
            break;
        case SimPlayerEvent::Kind::Leave:
            m_players.erase(event.player.slot);
            break;
        case SimPlayerEvent::Kind::Reconnect:
            // Name, guid and slot stay as they were; an empty slot is left empty.
            if (auto it = m_players.find(event.player.slot); it != m_players.end()) {
                it->second.address = event.address;
                it->second.lastMsg = 0;
            }
            break;
        case SimPlayerEvent::Kind::SetPing:
            if (auto it = m_players.find(event.player.slot); it != m_players.end()) {
                it->second.state = event.state;
                it->second.ping = event.ping;
            }
            break;
        }
    }
}

bool SimState::allows(const std::string &name) const
{
    return m_allowList.empty() || m_allowList.count(key(name)) > 0;
}

} // namespace vx
