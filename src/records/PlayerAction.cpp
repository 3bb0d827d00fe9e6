#include "records/PlayerAction.h"

#include "base/TextUtils.h"
#include "players/PlayerCommands.h"

namespace vx {

const char *playerActionCommandWord(PlayerActionKind kind)
{
    switch (kind) {
    case PlayerActionKind::Kick:
        return "clientkick";
    case PlayerActionKind::Ban:
        return "banclient";
    case PlayerActionKind::TempBan:
        break;
    }
    return "tempbanclient";
}

const char *playerActionRecordName(PlayerActionKind kind)
{
    switch (kind) {
    case PlayerActionKind::Kick:
        return "kick";
    case PlayerActionKind::Ban:
        return "ban";
    case PlayerActionKind::TempBan:
        break;
    }
    return "tempban";
}

std::chrono::seconds playerActionRefreshDelay(PlayerActionKind kind)
{
    switch (kind) {
    case PlayerActionKind::Kick:
        return PlayerCommands::kKickRefreshDelay;
    case PlayerActionKind::Ban:
        return PlayerCommands::kBanRefreshDelay;
    case PlayerActionKind::TempBan:
        break;
    }
    return PlayerCommands::kTempBanRefreshDelay;
}

std::string playerActionCommand(PlayerActionKind kind, const std::string &identifier, const std::string &reason)
{
    std::string command = std::string(playerActionCommandWord(kind)) + " " + identifier;
    if (!reason.empty())
        command += " " + quotedArgument(reason);
    return command;
}

} // namespace vx
