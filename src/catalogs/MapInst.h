#pragma once

#include <optional>
#include <string>

namespace vx {

// One map: the name the administrator sees, the name the server loads it by,
// and the dvar that can take its map pack out on a ranked server.
struct MapInst {
    std::string name;
    std::string dvarName;
    std::optional<std::string> excludeDvar;

    // "name=… dvarName=… excludeDvar=…", for logs.
    std::string text() const;

    friend bool operator==(const MapInst &, const MapInst &) = default;
};

} // namespace vx
