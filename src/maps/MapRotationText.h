#pragma once

#include "rotations/RotationEntries.h"
#include "transport/RCon.h"

#include <string>
#include <string_view>
#include <vector>

namespace vx {

class MapNames;

// One row of the server's rotation as shown: display names.
struct ServerRotationRow {
    std::string map;
    std::string gametype;
    friend bool operator==(const ServerRotationRow &, const ServerRotationRow &) = default;
};

// The value in a dvar query's reply as plain text: the second quoted string
// without the double quotes at its ends and colour codes; the empty text when
// there is none.
std::string parseMapResponse(std::string_view reply);

// Reads an "sv_mapRotation" value: "gametype G" sets the gametype of the
// entries after it, "map M" and any other word is one entry. A last
// "gametype" or "map" without a word after it is ignored. `currentGametype`
// (a display name) holds for the entries before the first "gametype".
std::vector<ServerRotationRow> readServerRotation(std::string_view value, const std::string &currentGametype,
                                                  const MapNames &names);

// The rotation text for the editing list: "gametype G map M" per entry.
struct BuiltRotation {
    std::string text;
    std::vector<MapRotationInst> unknown; // entries the catalogs cannot name
};
BuiltRotation buildRotationText(const std::vector<MapRotationInst> &entries, const MapNames &names);

// The bytes of a request as the exchange counts them: password, blank and the
// command, in the server's encoding. The exchange refuses a longer one than
// kRequestLimit bytes (the server would execute nothing of it).
inline constexpr std::size_t kRequestLimit = RCon::kMaxRequestBytes;
std::size_t commandRequestBytes(const std::string &password, const std::string &command);
// The same for the set command that sets `dvar` to `value`.
std::size_t dvarSetRequestBytes(const std::string &password, const std::string &dvar, const std::string &value);

} // namespace vx
