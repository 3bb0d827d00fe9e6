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

// One exclusion as the server's dvars hold it: the words that Apply writes,
// a gametype dvar name and a map dvar name, an empty word standing for any.
// A word read from the server is kept exactly as the server held it.
struct ExclusionWords {
    std::string gametype;
    std::string map;

    friend bool operator==(const ExclusionWords &, const ExclusionWords &) = default;
    friend auto operator<=>(const ExclusionWords &, const ExclusionWords &) = default;
};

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

    // The row the table shows for an exclusion.
    ExclusionRow shown(const ExclusionWords &words) const;
    // The words for a row picked by display names (or the wildcards); none,
    // with the reason in `why`, for a name the catalogs do not know or a map
    // the server may not use, and for a row of both wildcards.
    std::optional<ExclusionWords> picked(const ExclusionRow &row, std::string &why) const;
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

// The exclusions of three cached exclusion values (none: the cache lacks the
// dvar): the maps first, then the gametypes, then the pairs, each in its
// value's order. Double quotes at both ends of a value are removed and runs
// of spaces separate words; every other character, a tab or a quote among
// them, belongs to its word. A pair value's last word without a partner is
// ignored.
std::vector<ExclusionWords> readExclusions(const std::optional<std::string> &maps,
                                           const std::optional<std::string> &gametypes,
                                           const std::optional<std::string> &pairs);

// The values that Apply writes: every exclusion's words as they stand,
// joined by single spaces; one of two empty words is skipped.
ExclusionDvars exclusionDvarValues(const std::vector<ExclusionWords> &exclusions);

// The administrator's additions and deletions (`edited` against `before`,
// each repeated exclusion counted one by one) carried over to the server's
// newer list `now`: `now` without each deleted exclusion it still holds,
// then the additions it does not hold yet.
std::vector<ExclusionWords> carryEdits(const std::vector<ExclusionWords> &before,
                                       const std::vector<ExclusionWords> &edited,
                                       const std::vector<ExclusionWords> &now);

// Whether the list holds an exclusion naming the same thing: the engine takes
// map and gametype names in any letter case.
bool holdsExclusion(const std::vector<ExclusionWords> &list, const ExclusionWords &words);

} // namespace vx
