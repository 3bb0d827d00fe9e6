#pragma once

#include "records/RecordTypes.h"

#include <optional>
#include <string>

namespace vx {

// One read of a server by the overview, as the records keep it: the picture
// of a server's day is drawn from these.
struct ServerReadRecord {
    // The server by its identity (serverIdentity: the resolved address and
    // port), so every window and every admin sharing the records agree.
    std::string server;
    RecordTime at = 0;
    // False when the server left the read unanswered (or refused the
    // password): then only `state` says more, the counts are 0 and the
    // names empty.
    bool answering = false;
    // What the overview showed: "Answering", "Not answering", "Invalid
    // password", as the overview names its states.
    std::string state;
    int players = 0; // people, bots not counted
    int bots = 0;
    int maxPlayers = 0;
    std::string map;      // as the server names it ("mp_nuked")
    std::string gametype; // as the server names it ("tdm")
    std::optional<int> replyMilliseconds;

    bool operator==(const ServerReadRecord &) const = default;
};

} // namespace vx
