#pragma once

#include <string>

namespace vx {

// A gametype as the playlists file defines it: display name and dvar name.
struct PlaylistGametypeInst {
    std::string name;
    std::string dvar;

    // "name (dvar)".
    std::string uniqueName() const;
    // By `uniqueName`, case-sensitively by character codes: <0, 0 or >0.
    int compare(const PlaylistGametypeInst &other) const;

    friend bool operator==(const PlaylistGametypeInst &, const PlaylistGametypeInst &) = default;
};

} // namespace vx
