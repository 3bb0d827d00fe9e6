/*
 * Turns dvar values, a player list and a time into the facts a message can use. The lookup hides
 * where the values come from, so the code sends no request itself. A value the lookup lacks leaves
 * its fact unset.
 */
#include "maps/MessageFactsReading.h"

#include "maps/MapNames.h"
#include "maps/MapRotationText.h"

#include <algorithm>

namespace vx {

const std::vector<std::string> &messageFactDvars()
{
    static const std::vector<std::string> names{"mapname",       "g_gametype",     "sv_maxclients",
                                                "sv_hostname",   "sv_mapRotation", "sv_mapRotationCurrent"};
    return names;
}

int peopleOnList(const std::vector<PlayerInst> &players)
{
    // The GUID is compared as text, so only exactly "0" marks a bot; an entry with an empty GUID
    // counts as a person.
    return static_cast<int>(
        std::count_if(players.begin(), players.end(), [](const PlayerInst &p) { return p.guid != "0"; }));
}

MessageFacts messageFacts(const DvarLookup &dvar, const MapNames &names,
                          const std::optional<std::vector<PlayerInst>> &players, std::optional<LocalDateTime> now)
{
    MessageFacts facts;
    const auto map = dvar("mapname");
    const auto gametype = dvar("g_gametype");
    if (map && !map->empty())
        facts.map = names.mapNameForDvar(*map);
    if (gametype && !gametype->empty())
        facts.gametype = names.gametypeNameForDvar(*gametype);
    facts.maxPlayers = dvar("sv_maxclients");
    facts.hostname = dvar("sv_hostname");
    // No list leaves the fact unset, while an empty list gives "0".
    if (players)
        facts.players = std::to_string(peopleOnList(*players));
    facts.now = now;

    const std::string currentGametype = facts.gametype.value_or(std::string());
    const auto firstMap = [&](const std::optional<std::string> &rotation) -> std::optional<std::string> {
        if (!rotation)
            return std::nullopt;
        // The gametype only completes the rows; the result takes nothing but the first row's map.
        const auto rows = readServerRotation(*rotation, currentGametype, names);
        if (rows.empty())
            return std::nullopt;
        return rows.front().map;
    };
    // A missing dvar and one without entries both give none here, so either leads to the whole
    // rotation.
    facts.nextMap = firstMap(dvar("sv_mapRotationCurrent"));
    if (!facts.nextMap)
        facts.nextMap = firstMap(dvar("sv_mapRotation"));
    return facts;
}

} // namespace vx
