/*
 * Translates between the text of the three exclusion dvars, lists of exclusion words and the
 * catalogs' display names. readExclusions splits the values into words and exclusionDvarValues
 * joins them again. ExclusionNames turns words into titles for the table and picked titles back
 * into words. carryEdits merges local edits into a newer server list, using holdsExclusion to
 * avoid adding a duplicate.
 */
#include "playlists/PlaylistExclusions.h"

#include "base/TextUtils.h"
#include "catalogs/CoDGametype.h"
#include "catalogs/CoDMapList.h"

#include <algorithm>

namespace vx {

namespace {

// The words of a cached value: double quotes at both ends removed, runs of
// spaces counted as one separator.
std::vector<std::string> exclusionWords(const std::optional<std::string> &value)
{
    std::vector<std::string> words;
    if (!value)
        return words;
    std::string_view text = *value;
    // Each end is tested on its own, so a quote at only one end goes too; the second emptiness
    // test covers a value that is a single quote.
    if (!text.empty() && text.front() == '"')
        text.remove_prefix(1);
    if (!text.empty() && text.back() == '"')
        text.remove_suffix(1);
    std::size_t pos = 0;
    while (pos < text.size()) {
        // After the last space find returns npos, which min turns into the end of the text. With
        // two spaces between a and b, the passes take a from 0 to 1, nothing at 2, then b from 3
        // to 4.
        const std::size_t end = std::min(text.find(' ', pos), text.size());
        if (end > pos)
            words.emplace_back(text.substr(pos, end - pos));
        pos = end + 1;
    }
    return words;
}

std::string lookUp(const std::map<std::string, std::string> &table, const std::string &key)
{
    const auto found = table.find(key);
    return found == table.end() ? key : found->second;
}

void appendWord(std::string &text, const std::string &word)
{
    if (!text.empty())
        text += ' ';
    text += word;
}

} // namespace

ExclusionNames ExclusionNames::fromCatalogs(const CoDMapList &maps, const CoDGametype &gametypes)
{
    ExclusionNames names;
    const auto usable = maps.filteredList();
    // Later maps of one display name win, as in the catalog's own list.
    for (const auto &[name, map] : maps.list())
        names.mapDvars[name] = map.dvarName;
    for (const auto &[name, map] : usable)
        names.usableMaps.insert(name);
    // Walks the full catalog, since list() keeps one map per display name and the dvar name of
    // another with that title would find no title here.
    for (const MapInst &map : maps.maps())
        names.mapNames.emplace(map.dvarName, map.name);
    for (const auto &[name, gametype] : gametypes.gametypeList())
        if (gametype->dvarName())
            names.gametypeDvars[name] = *gametype->dvarName();
    for (const auto &gametype : gametypes.gametypes())
        if (gametype->dvarName())
            names.gametypeNames.emplace(*gametype->dvarName(), gametype->name());
    return names;
}

void ExclusionNames::addMap(const std::string &name, const std::string &dvar, bool usable)
{
    // A repeated display name takes the new dvar name, while a repeated dvar name keeps its first
    // title, as in fromCatalogs.
    mapDvars[name] = dvar;
    mapNames.emplace(dvar, name);
    if (usable)
        usableMaps.insert(name);
}

void ExclusionNames::addGametype(const std::string &name, const std::string &dvar)
{
    gametypeDvars[name] = dvar;
    gametypeNames.emplace(dvar, name);
}

std::string ExclusionNames::mapName(const std::string &dvar) const { return lookUp(mapNames, dvar); }
std::string ExclusionNames::gametypeName(const std::string &dvar) const { return lookUp(gametypeNames, dvar); }

ExclusionRow ExclusionNames::shown(const ExclusionWords &words) const
{
    return {words.gametype.empty() ? std::string(ExclusionRow::kAnyGametype) : gametypeName(words.gametype),
            words.map.empty() ? std::string(ExclusionRow::kAnyMap) : mapName(words.map)};
}

std::optional<ExclusionWords> ExclusionNames::picked(const ExclusionRow &row, std::string &why) const
{
    if (row.anyGametype() && row.anyMap()) {
        why = "An exclusion needs a map, a gametype or both.";
        return std::nullopt;
    }
    ExclusionWords words;
    if (!row.anyGametype()) {
        const auto found = gametypeDvars.find(row.gametype);
        if (found == gametypeDvars.end()) {
            why = formatText("The gametype catalog knows no gametype named '%@'.", row.gametype);
            return std::nullopt;
        }
        words.gametype = found->second;
    }
    if (!row.anyMap()) {
        const auto found = mapDvars.find(row.map);
        if (found == mapDvars.end()) {
            why = formatText("The map catalog knows no map named '%@'.", row.map);
            return std::nullopt;
        }
        // Checked after the lookup, so an unknown map and one taken out get different reasons.
        if (!usableMaps.count(row.map)) {
            why = formatText("This server does not play '%@': its map pack is taken out.", row.map);
            return std::nullopt;
        }
        words.map = found->second;
    }
    return words;
}

std::vector<ExclusionWords> readExclusions(const std::optional<std::string> &maps,
                                           const std::optional<std::string> &gametypes,
                                           const std::optional<std::string> &pairs)
{
    std::vector<ExclusionWords> exclusions;
    for (auto &word : exclusionWords(maps))
        exclusions.push_back({{}, std::move(word)});
    for (auto &word : exclusionWords(gametypes))
        exclusions.push_back({std::move(word), {}});
    auto pairWords = exclusionWords(pairs);
    // Adding to i avoids size() - 1, which would wrap around on an empty list. The words g1 m1 g2
    // give one pair, g1 with m1.
    for (std::size_t i = 0; i + 1 < pairWords.size(); i += 2)
        exclusions.push_back({std::move(pairWords[i]), std::move(pairWords[i + 1])});
    return exclusions;
}

ExclusionDvars exclusionDvarValues(const std::vector<ExclusionWords> &exclusions)
{
    ExclusionDvars values;
    for (const ExclusionWords &words : exclusions) {
        // Without this skip the next branch would append an empty word and could leave a stray
        // space among the gametypes.
        if (words.gametype.empty() && words.map.empty())
            continue;
        if (words.map.empty()) {
            appendWord(values.gametypes, words.gametype);
        } else if (words.gametype.empty()) {
            appendWord(values.maps, words.map);
        } else {
            // Gametype first, the order in which readExclusions takes a pair apart.
            appendWord(values.pairs, words.gametype);
            appendWord(values.pairs, words.map);
        }
    }
    return values;
}

std::vector<ExclusionWords> carryEdits(const std::vector<ExclusionWords> &before,
                                       const std::vector<ExclusionWords> &edited,
                                       const std::vector<ExclusionWords> &now)
{
    // Takes one of `words` out of `list`; false when it holds none.
    const auto takeOne = [](std::vector<ExclusionWords> &list, const ExclusionWords &words) {
        const auto found = std::find(list.begin(), list.end(), words);
        if (found == list.end())
            return false;
        list.erase(found);
        return true;
    };
    // Starts as everything the old list held; each edited row strikes out one equal entry, and a
    // row that finds none is an addition. With before A B, edited B C and now A B D, A is deleted
    // and C added, giving B D C.
    std::vector<ExclusionWords> deleted = before;
    std::vector<ExclusionWords> added;
    for (const ExclusionWords &words : edited)
        if (!takeOne(deleted, words))
            added.push_back(words);

    std::vector<ExclusionWords> result = now;
    // A row that the server's new list has already lost is not found, and the false result is
    // ignored.
    for (const ExclusionWords &words : deleted)
        takeOne(result, words);
    for (const ExclusionWords &words : added)
        if (!holdsExclusion(result, words))
            result.push_back(words);
    return result;
}

bool holdsExclusion(const std::vector<ExclusionWords> &list, const ExclusionWords &words)
{
    // Both words have to match, so excluding a map for any gametype and excluding it for one
    // gametype are different entries.
    return std::any_of(list.begin(), list.end(), [&words](const ExclusionWords &held) {
        return caseInsensitiveCompare(held.gametype, words.gametype) == 0 &&
               caseInsensitiveCompare(held.map, words.map) == 0;
    });
}

} // namespace vx
