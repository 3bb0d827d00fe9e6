#include "catalogs/PlaylistFileReader.h"

#include "base/PlainNumber.h"
#include "base/TextUtils.h"

#include <cmath>
#include <string>

namespace vx {

namespace {

constexpr std::string_view kWhiteSpace = " \t\r\n\v\f";

std::string_view trimmed(std::string_view line) { return vx::trimmed(line, kWhiteSpace); }

// Pieces between `separator`s, empty pieces dropped.
std::vector<std::string_view> pieces(std::string_view text, std::string_view separator)
{
    std::vector<std::string_view> result;
    std::size_t start = 0;
    while (start <= text.size()) {
        const auto end = text.find(separator, start);
        const auto piece = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (!piece.empty())
            result.push_back(piece);
        if (end == std::string_view::npos)
            break;
        start = end + separator.size();
    }
    return result;
}

// From just after the first double quote behind the key to the end of the
// line without its last character (the closing quote). A line without a
// usable quote gives the empty text.
std::string quotedValue(std::string_view line, std::string_view key)
{
    const auto quote = line.find('"', key.size());
    if (quote == std::string_view::npos || quote + 1 >= line.size())
        return {};
    return std::string(line.substr(quote + 1, line.size() - quote - 2));
}

// The escape for a line break becomes a word break; runs of spaces collapse.
std::string cleanedDescription(std::string_view value)
{
    std::string result;
    for (const auto word : pieces(value, " "))
        for (const auto piece : pieces(word, "\\n")) {
            if (!result.empty())
                result += ' ';
            result += piece;
        }
    return result;
}

} // namespace

PlaylistFileContents readPlaylistFile(std::string_view text)
{
    enum class Block { None, Gametype, Playlist };
    PlaylistFileContents contents;
    Block block = Block::None;
    PlaylistGametypeInst gametype;
    PlaylistInst playlist;

    // Every line feed ends a line, so a file with a final line feed ends with
    // an empty line, which closes its last block.
    std::size_t start = 0;
    for (bool more = true; more;) {
        const auto end = text.find('\n', start);
        more = end != std::string_view::npos;
        const auto line = trimmed(text.substr(start, more ? end - start : std::string_view::npos));
        start = end + 1;

        if (startsWithString(line, "gametype ")) {
            block = Block::Gametype;
            gametype = {};
            if (const auto words = pieces(line, " "); words.size() > 1)
                gametype.dvar = std::string(words[1]);
        } else if (startsWithString(line, "playlist ")) {
            block = Block::Playlist;
            playlist = {};
            if (const auto words = pieces(line, " "); words.size() > 1)
                if (const auto number = parsePlainNumber(words[1]); number && std::fabs(*number) < 9.2e18)
                    playlist.ID = static_cast<std::int64_t>(*number);
        } else if (line.empty()) {
            if (block == Block::Gametype && !gametype.name.empty())
                contents.gametypes.push_back(gametype);
            if (block == Block::Playlist && !playlist.name.empty() && !playlist.playlistDescription.empty())
                contents.playlists.push_back(playlist);
            block = Block::None;
        } else if (block == Block::Gametype) {
            if (startsWithString(line, "name english "))
                gametype.name = quotedValue(line, "name english ");
        } else if (block == Block::Playlist) {
            if (startsWithString(line, "name english ")) {
                playlist.name = quotedValue(line, "name english ");
            } else if (startsWithString(line, "description english ")) {
                playlist.playlistDescription = cleanedDescription(quotedValue(line, "description english "));
            } else if (startsWithString(line, "wagerbet") || startsWithString(line, "wagerentry")) {
                playlist = {};
                block = Block::None;
            }
        }
    }
    return contents;
}

} // namespace vx
