#pragma once

#include "records/ServerReadRecord.h"

#include <string>
#include <vector>

namespace vx {

// What the picture of a server's day shows, worked out from its reads: the
// players and the bots as lines that break where the server was away (or
// where no reads were taken for a long while), the stretches it was away,
// and where the map changed.
struct ServerHistory {
    struct Point {
        RecordTime at = 0;
        int value = 0;
        bool operator==(const Point &) const = default;
    };
    using Line = std::vector<Point>;
    struct Away {
        RecordTime from = 0;
        RecordTime to = 0;
        std::string state; // the first unanswered read's ("Not answering", "Invalid password")
        bool operator==(const Away &) const = default;
    };
    struct MapChange {
        RecordTime at = 0;
        std::string map; // as the server names it; the first map read counts as one
        int players = 0;
        bool operator==(const MapChange &) const = default;
    };

    std::vector<Line> players;
    std::vector<Line> bots;
    std::vector<Away> away;
    std::vector<MapChange> mapChanges;
    int highest = 0; // the most players, bots or slots any read saw

    // Two answered reads further apart than this (and than three times the
    // usual pause between reads) are not joined by a line.
    static constexpr RecordTime kLongestJoinedPause = 10 * 60;
};

// The picture of `reads` (oldest first) from `from` to `to` (exclusive);
// reads outside it are left out. An away stretch runs from its first
// unanswered read to the next read answered, or to its last read when none
// came after.
ServerHistory serverHistoryOf(const std::vector<ServerReadRecord> &reads, RecordTime from, RecordTime to);

} // namespace vx
