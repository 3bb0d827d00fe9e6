#pragma once

#include "playlists/ExclusionRow.h"

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace vx {

class CoDGametype;
class CoDMapList;

// The catalogs' names as the exclusion dvars need them, both ways.
struct ExclusionNames {
    // Display name to dvar name, every map of the catalog.
    std::map<std::string, std::string> mapDvars;
    // The display names that the server may use (a ranked server takes some
    // map packs out).
    std::set<std::string> usableMaps;
    std::map<std::string, std::string> gametypeDvars;
    // Dvar name to display name; of two with one dvar name the first wins.
    std::map<std::string, std::string> mapNames;
    std::map<std::string, std::string> gametypeNames;

    static ExclusionNames fromCatalogs(const CoDMapList &maps, const CoDGametype &gametypes);

    void addMap(const std::string &name, const std::string &dvar, bool usable = true);
    void addGametype(const std::string &name, const std::string &dvar);

    // An unknown dvar name is given back unchanged.
    std::string mapName(const std::string &dvar) const;
    std::string gametypeName(const std::string &dvar) const;
};

// What the three exclusion dvars hold, or are to hold.
struct ExclusionDvars {
    static constexpr const char *kMapDvar = "playlist_excludeMap";
    static constexpr const char *kGametypeDvar = "playlist_excludeGametype";
    static constexpr const char *kPairDvar = "playlist_excludeGametypeMap";

    std::string maps;
    std::string gametypes;
    std::string pairs;

    friend bool operator==(const ExclusionDvars &, const ExclusionDvars &) = default;
};

// The rows of three cached exclusion values (none: the cache lacks the dvar):
// the maps first, then the gametypes, then the pairs, each in its value's
// order. A pair value's last word without a partner is ignored.
std::vector<ExclusionRow> readExclusions(const std::optional<std::string> &maps,
                                         const std::optional<std::string> &gametypes,
                                         const std::optional<std::string> &pairs, const ExclusionNames &names);

// The values that Apply writes. A row with both wildcards is skipped; a map
// that the server may not use is dropped; a name the catalogs do not know is
// a dvar name the server reported and goes back unchanged, so applying never
// removes an exclusion nobody touched.
ExclusionDvars exclusionDvarValues(const std::vector<ExclusionRow> &rows, const ExclusionNames &names);

} // namespace vx
