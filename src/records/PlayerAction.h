#pragma once

#include <chrono>
#include <string>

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

} // namespace vx
