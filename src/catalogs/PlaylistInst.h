#pragma once

#include <cstdint>
#include <string>

namespace vx {

// One playlist: the number the server's "playlist" dvar holds, its name and
// its description.
struct PlaylistInst {
    std::int64_t ID = 0;
    std::string name;
    std::string playlistDescription;

    // "name (id=N)".
    std::string uniqueName() const;

    friend bool operator==(const PlaylistInst &, const PlaylistInst &) = default;
};

} // namespace vx
