#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vx {

// What the Maps tab needs of the map and gametype catalogs: display names
// for the names the server uses and back. The lookups for display give an
// unknown dvar name back unchanged; the reverse ones give none.
class MapNames {
public:
    virtual ~MapNames() = default;

    virtual std::string gametypeNameForDvar(const std::string &dvarName) const = 0;
    virtual std::string mapNameForDvar(const std::string &dvarName) const = 0;
    virtual std::optional<std::string> gametypeDvarForName(const std::string &name) const = 0;
    virtual std::optional<std::string> mapDvarForName(const std::string &name) const = 0;

    // Display names in catalog order, for the pop-ups and lists.
    virtual std::vector<std::string> gametypeNames() const = 0;
    virtual std::vector<std::string> mapNames() const = 0;
};

} // namespace vx
