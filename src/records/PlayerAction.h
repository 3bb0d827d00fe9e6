#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace vx {

enum class PlayerActionKind { Kick, Ban, TempBan };

// The engine's command word: "clientkick", "banclient", "tempbanclient".
const char *playerActionCommandWord(PlayerActionKind kind);
// How the records name it: "kick", "ban", "tempban".
const char *playerActionRecordName(PlayerActionKind kind);
// How long after the command the player list is read again.
std::chrono::seconds playerActionRefreshDelay(PlayerActionKind kind);

// "<word> <client number>" and, when there is a reason, a blank and the
// reason as one quoted argument, which the engine shows the player; nothing
// in the reason can end the command or start another one.
std::string playerActionCommand(PlayerActionKind kind, const std::string &identifier, const std::string &reason);

// The reason sheet's first line, naming the players chosen: "Kick Bob.",
// "Ban Bob and Ann.", "Ban 5 players for a while: Bob, Ann, Cy and 2 more."
// (a name too long to read is cut with "…").
std::string playerActionPrompt(PlayerActionKind kind, const std::vector<std::string> &names);

} // namespace vx
