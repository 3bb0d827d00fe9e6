#pragma once

#include <cstdint>
#include <string>

namespace vx {

enum class SimClientState { Active, Connecting, Zombie };

// One occupied client slot as "status" and "teamstatus" print it.
struct SimPlayer {
    int slot = 0;
    std::string name;
    std::int32_t guid = 0;     // 0 for bots and the democlient
    std::string address;       // "a.b.c.d:port", "loopback" or "unknown"
    int team = 0;              // 0 free, 1 axis, 2 allies, 3 spectator
    int score = 0;
    int ping = 0;
    SimClientState state = SimClientState::Active;
    int lastMsg = 0;           // milliseconds since the last packet
    int qport = 0;
    int rate = 25000;
    bool bot = false;
};

} // namespace vx
