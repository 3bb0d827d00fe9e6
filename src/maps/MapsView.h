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
    // After a refresh that could not read everything: the labels keep their
    // last values and show that they may be old.
    virtual void showValuesOld(bool old) = 0;
    // Off while a map command waits for the server, so that a second press
    // cannot run it again.
    virtual void setMapCommandsEnabled(bool enabled) = 0;
};

} // namespace vx
