/*
 * Picks the map and gametype that follow in a playlist, from a fixed map table and the exclusion
 * dvars in SimState. The playlist number settles the gametype, then the search walks the table in
 * order, wrapping round, until a map passes the filters. No position is stored between calls: it
 * is derived from mapname each time.
 */
#include "SimPlaylists.h"

#include <cstdlib>
#include <strings.h>

namespace vx {

const std::vector<SimMap> &simMaps()
{
    static const std::vector<SimMap> maps = {
        {"mp_array", 0},      {"mp_cracked", 0},     {"mp_crisis", 0},      {"mp_firingrange", 0},
        {"mp_duga", 0},       {"mp_hanoi", 0},       {"mp_cairo", 0},       {"mp_havoc", 0},
        {"mp_cosmodrome", 0}, {"mp_nuked", 0},       {"mp_radiation", 0},   {"mp_mountain", 0},
        {"mp_villa", 0},      {"mp_russianbase", 0}, {"mp_berlinwall2", 2}, {"mp_discovery", 2},
        {"mp_kowloon", 2},    {"mp_stadium", 2},     {"mp_gridlock", 3},    {"mp_hotel", 3},
        {"mp_outskirts", 3},  {"mp_zoo", 3},         {"mp_drivein", 4},     {"mp_area51", 4},
        {"mp_golfcourse", 4}, {"mp_silo", 4},
    };
    return maps;
}

// Ignores case, unlike the mapname comparison in simNextPlaylistEntry. The pointer refers into the
// static table and stays valid; unknown names give nullptr.
const SimMap *simFindMap(const std::string &name)
{
    for (const auto &map : simMaps())
        if (strcasecmp(map.name, name.c_str()) == 0)
            return &map;
    return nullptr;
}

namespace {

// The script gametype that a playlist number runs: 1-8 and the hardcore,
// barebones and 12-player blocks repeat the same family order.
std::string playlistGametype(int playlist)
{
    static const char *family[] = {"tdm", "dm", "ctf", "sd", "koth", "dom", "sab", "dem"};
    // Playlist 12 gives (12 - 1) % 8 = 3, so sd.
    if (playlist >= 1 && playlist <= 24)
        return family[(playlist - 1) % 8];
    if (playlist >= 32 && playlist <= 39)
        return family[playlist - 32];
    if (playlist >= 41 && playlist <= 48)
        return family[playlist - 41];
    // This block has seven entries, so dem is not reached: 56 gives index 6, sab.
    if (playlist >= 50 && playlist <= 56)
        return family[playlist - 50];
    switch (playlist) {
    case 26: return "oic";
    case 27: return "hlnd";
    case 28: return "gun";
    case 29: return "shrp";
    default: return "tdm";
    }
}

bool contains(const std::string &haystack, const std::string &needle)
{
    return haystack.find(needle) != std::string::npos;
}

} // namespace

std::optional<SimPlaylistEntry> simNextPlaylistEntry(const SimState &state)
{
    // A missing or non-numeric playlist reads as 0, which falls through to tdm.
    const std::string gametype = playlistGametype(std::atoi(state.value("playlist").c_str()));
    const std::string excludeMap = state.value("playlist_excludeMap");
    const std::string excludeGametype = state.value("playlist_excludeGametype");
    const std::string excludePair = state.value("playlist_excludeGametypeMap");
    // Substring matching means that excluding tdm rules out dm as well.
    if (!excludeGametype.empty() && contains(excludeGametype, gametype))
        return std::nullopt;

    const auto &maps = simMaps();
    // Stays 0 when mapname is not in the table. For the last map, index 25, start is 26 and the
    // modulo below wraps it to 0.
    std::size_t start = 0;
    for (std::size_t i = 0; i < maps.size(); ++i)
        if (state.value("mapname") == maps[i].name)
            start = i + 1;
    // A current map found in the table is tried last, so it repeats when the filters reject all
    // the others.
    for (std::size_t step = 0; step < maps.size(); ++step) {
        const SimMap &map = maps[(start + step) % maps.size()];
        if (map.dlc > 0 && state.value("playlist_excludeDlc" + std::to_string(map.dlc)) == "1")
            continue;
        if (!excludeMap.empty() && contains(excludeMap, map.name))
            continue;
        if (!excludePair.empty() && contains(excludePair, gametype + " " + map.name))
            continue;
        return SimPlaylistEntry{gametype, map.name};
    }
    return std::nullopt;
}

} // namespace vx
