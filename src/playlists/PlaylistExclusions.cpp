#include "playlists/PlaylistExclusions.h"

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
    if (!text.empty() && text.front() == '"')
        text.remove_prefix(1);
    if (!text.empty() && text.back() == '"')
        text.remove_suffix(1);
    std::size_t pos = 0;
    while (pos < text.size()) {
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

// A dvar name read from the server is one word; anything else cannot be one.
bool isRawDvarName(const std::string &name)
{
    return !name.empty() && name.find_first_of(" \t\r\n\"") == std::string::npos;
}

std::optional<std::string> gametypeDvar(const std::string &name, const ExclusionNames &names)
{
    const auto found = names.gametypeDvars.find(name);
    if (found != names.gametypeDvars.end())
        return found->second;
    if (isRawDvarName(name))
        return name;
    return std::nullopt;
}

std::optional<std::string> mapDvar(const std::string &name, const ExclusionNames &names)
{
    const auto found = names.mapDvars.find(name);
    if (found != names.mapDvars.end()) {
        if (!names.usableMaps.count(name))
            return std::nullopt;
        return found->second;
    }
    if (isRawDvarName(name))
        return name;
    return std::nullopt;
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

std::vector<ExclusionRow> readExclusions(const std::optional<std::string> &maps,
                                         const std::optional<std::string> &gametypes,
                                         const std::optional<std::string> &pairs, const ExclusionNames &names)
{
    std::vector<ExclusionRow> rows;
    for (const auto &word : exclusionWords(maps))
        rows.push_back({ExclusionRow::kAnyGametype, names.mapName(word)});
    for (const auto &word : exclusionWords(gametypes))
        rows.push_back({names.gametypeName(word), ExclusionRow::kAnyMap});
    const auto pairWords = exclusionWords(pairs);
    for (std::size_t i = 0; i + 1 < pairWords.size(); i += 2)
        rows.push_back({names.gametypeName(pairWords[i]), names.mapName(pairWords[i + 1])});
    return rows;
}

ExclusionDvars exclusionDvarValues(const std::vector<ExclusionRow> &rows, const ExclusionNames &names)
{
    ExclusionDvars values;
    for (const ExclusionRow &row : rows) {
        if (row.anyGametype() && row.anyMap())
            continue;
        if (row.anyMap()) {
            if (const auto gametype = gametypeDvar(row.gametype, names))
                appendWord(values.gametypes, *gametype);
        } else if (row.anyGametype()) {
            if (const auto map = mapDvar(row.map, names))
                appendWord(values.maps, *map);
        } else {
            const auto gametype = gametypeDvar(row.gametype, names);
            const auto map = mapDvar(row.map, names);
            if (gametype && map) {
                appendWord(values.pairs, *gametype);
                appendWord(values.pairs, *map);
            }
        }
    }
    return values;
}

} // namespace vx
