#pragma once

#include "maps/MapRotationText.h"

#include <string>
#include <vector>

namespace vx {

// What the Maps tab controller shows; the Qt page implements it.
class MapsView {
public:
    virtual ~MapsView() = default;
    virtual void showCurrentGametype(const std::string &gametype) = 0;
    virtual void showCurrentMap(const std::string &map) = 0;
    // The next entry the server will play: "Map (Gametype)", or empty.
    virtual void showNextMap(const std::string &next) = 0;
    virtual void showServerRotation(const std::vector<ServerRotationRow> &rows) = 0;
};

} // namespace vx
