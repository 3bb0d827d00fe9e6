/*
 * Converts map rotations between the server's text and rows of display names, and measures
 * requests in the bytes they take once encoded. Reading and building both go through MapNames, in
 * opposite directions.
 */
#include "maps/MapRotationText.h"

#include "base/TextUtils.h"
#include "base/Windows1252.h"
#include "maps/MapNames.h"

namespace vx {

std::string parseMapResponse(std::string_view reply)
{
    // Compared with map and gametype names: colour codes (the game's own
    // "^7" after the value among them) are no part of those.
    const auto quoted = quotedStrings(stringByStrippingColorCodes(reply));
    // The first quoted piece is the dvar's name and the second its value; without a second the
    // result is empty.
    if (quoted.size() < 2)
        return {};
    return std::string(withoutEndQuotes(quoted[1]));
}

std::vector<ServerRotationRow> readServerRotation(std::string_view value, const std::string &currentGametype,
                                                  const MapNames &names)
{
    value = trimmed(value, "?");
    if (value.empty())
        return {};

    std::vector<std::string> words;
    for (std::size_t pos = 0; pos <= value.size();) {
        const std::size_t space = std::min(value.find(' ', pos), value.size());
        // Runs of blanks give no empty words.
        if (space > pos)
            words.emplace_back(value.substr(pos, space - pos));
        pos = space + 1;
    }

    std::vector<ServerRotationRow> rows;
    // Maps listed before any gametype keyword get the current gametype. A keyword then holds for
    // all maps up to the next one, so `gametype dm map mp_a map mp_b` gives two rows with the same
    // gametype.
    std::string gametype = currentGametype;
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (words[i] == "gametype" || words[i] == "map") {
            if (i + 1 == words.size())
                break; // a keyword without its word names nothing
            if (words[i] == "gametype")
                gametype = names.gametypeNameForDvar(words[i + 1]);
            else
                rows.push_back({names.mapNameForDvar(words[i + 1]), gametype});
            ++i;
        } else {
            // A word without a keyword before it is read as a map.
            rows.push_back({names.mapNameForDvar(words[i]), gametype});
        }
    }
    return rows;
}

BuiltRotation buildRotationText(const std::vector<MapRotationInst> &entries, const MapNames &names)
{
    BuiltRotation built;
    for (const auto &entry : entries) {
        const auto gametype = names.gametypeDvarForName(entry.gametype);
        const auto map = names.mapDvarForName(entry.map);
        // Both names must be known; otherwise the entry is left out of the text and reported in
        // unknown.
        if (!gametype || !map) {
            built.unknown.push_back(entry);
            continue;
        }
        if (!built.text.empty())
            built.text += ' ';
        built.text += "gametype " + *gametype + " map " + *map;
    }
    return built;
}

std::size_t commandRequestBytes(const std::string &password, const std::string &command)
{
    // The size is taken after conversion, as é is two bytes in UTF-8 but one in Windows-1252.
    return utf8ToWindows1252(password + " " + command).size();
}

std::size_t dvarSetRequestBytes(const std::string &password, const std::string &dvar, const std::string &value)
{
    return commandRequestBytes(password, "setadmindvar " + dvar + " \"" + value + "\"");
}

} // namespace vx
