#pragma once

#include <string>
#include <utility>
#include <vector>

namespace vx {

// The dvars that the catalogs describe, for the handshake to check against
// the server. A real server registers a gametype's settings only while that
// gametype runs, so the settings of the other gametypes may be missing.
struct CatalogDvars {
    // The server settings of every group.
    std::vector<std::string> settings;
    // Each gametype's dvar name ("tdm") with its settings' dvars.
    std::vector<std::pair<std::string, std::vector<std::string>>> gametypes;
};

} // namespace vx
