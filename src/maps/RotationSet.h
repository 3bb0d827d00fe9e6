#pragma once

#include "maps/MapRotationText.h"
#include "transport/RConResult.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace vx {

class GameServer;

// How Set writes a rotation to a server, for the Maps tab and for the
// overview's command to several servers alike: "sv_mapRotation" and
// "sv_mapRotationCurrent" set to the rotation text (in one request when they
// fit together), then "map_rotate" alone, which loads the rotation's first map.

inline constexpr const char *kRotationSetFailedTitle = "Unable to Set Map Rotation";

// One request Set sends, by what it names, and its bytes with `password`.
struct RotationSetRequest {
    std::string name;
    std::size_t bytes = 0;
};
std::vector<RotationSetRequest> rotationSetRequests(const std::string &password, const std::string &text);

// Why Set must not send the rotation to a server guarded by `password`, or
// none: an entry the catalogs cannot name (the server would fail on it at
// the next rotation), or one request over the limit (the server would run
// nothing of it; every request must fit before the first goes out, else the
// server is left half set). The text says that nothing was sent.
std::optional<std::string> rotationSetRefusal(const BuiltRotation &built, const std::string &password);

// What became of a Set: the step that was not carried out and its reply
// (the outcome rule), or none when all three were.
struct RotationSetOutcome {
    std::string failedStep;
    RConReply reply;

    bool ok() const { return failedStep.empty(); }
};
// Sends the three steps of Set, stopping at the first not carried out.
RotationSetOutcome sendRotation(GameServer &server, const std::string &text);

} // namespace vx
