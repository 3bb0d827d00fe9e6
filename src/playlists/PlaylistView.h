#pragma once

#include "catalogs/PlaylistInst.h"
#include "playlists/ExclusionRow.h"

#include <cstddef>
#include <string>
#include <vector>

namespace vx {

// The Playlists tab as the playlist controller drives it.
class PlaylistView {
public:
    virtual ~PlaylistView() = default;

    virtual void showCurrentPlaylist(const std::string &name) = 0;
    // In the catalog's file order.
    virtual void showPlaylists(const std::vector<PlaylistInst> &playlists) = 0;
    virtual void showExclusions(const std::vector<ExclusionRow> &rows) = 0;
    // The note beside Apply ("3 exclusions not applied"; empty when none) and
    // whether Apply has anything to write.
    virtual void showUnapplied(const std::string &note, bool applyEnabled) = 0;

    // Rows of the two tables, in the order of the rows given to show…().
    virtual std::vector<std::size_t> selectedPlaylistRows() const = 0;
    virtual std::vector<std::size_t> selectedExclusionRows() const = 0;
};

} // namespace vx
