#pragma once

#include "catalogs/PlaylistGametypeInst.h"
#include "catalogs/PlaylistInst.h"

#include <string_view>
#include <vector>

namespace vx {

struct PlaylistFileContents {
    std::vector<PlaylistInst> playlists;
    std::vector<PlaylistGametypeInst> gametypes;
};

// Reads the few keys the console needs from the game's playlists file: the
// "gametype" and "playlist" blocks, each closed by an empty line, with their
// English names and descriptions. Wager playlists are left out, as the game
// leaves them out of ordinary play; everything else is skipped.
PlaylistFileContents readPlaylistFile(std::string_view text);

} // namespace vx
