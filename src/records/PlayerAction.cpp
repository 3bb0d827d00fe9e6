/*
 * Turns an action kind into its command word, record name, refresh delay, full command and prompt
 * sentence. In the three switches TempBan breaks out to the final return, which also gives every
 * path a value.
 */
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

// The identifier goes in unchanged, so it must already be fit for a command line. An empty reason
// adds no argument at all: kicking client 3 without one gives "clientkick 3".
std::string playerActionCommand(PlayerActionKind kind, const std::string &identifier, const std::string &reason)
{
    std::string command = std::string(playerActionCommandWord(kind)) + " " + identifier;
    if (!reason.empty())
        command += " " + quotedArgument(reason);
    return command;
}

std::string playerActionPrompt(PlayerActionKind kind, const std::vector<std::string> &names)
{
    // Indexed by the enum's value, so the order must follow PlayerActionKind. A temporary ban
    // shares the verb "Ban" and differs by the suffix.
    static const char *const verbs[] = {"Kick", "Ban", "Ban"};
    const std::string after = kind == PlayerActionKind::TempBan ? " for a while" : "";
    const std::string verb = verbs[int(kind)];
    if (names.empty())
        return verb + " the selected players" + after + ".";
    constexpr std::size_t kShownNames = 3;
    constexpr std::size_t kNameCharacters = 40;
    auto shown = [&](const std::string &name) {
        std::string text = name.empty() ? "(no name)" : name;
        // Cut on a character's first byte, never inside one.
        std::size_t cut = 0, characters = 0;
        // Each pass takes one lead byte and the UTF-8 continuation bytes (10xxxxxx) after it, so a
        // two-byte "é" counts as one character. A name of 41 characters keeps 40 and gains the
        // ellipsis; one of exactly 40 stays whole.
        while (cut < text.size() && characters < kNameCharacters) {
            ++cut;
            while (cut < text.size() && (static_cast<unsigned char>(text[cut]) & 0xc0) == 0x80)
                ++cut;
            ++characters;
        }
        return cut < text.size() ? text.substr(0, cut) + "\u2026" : text;
    };
    std::vector<std::string> parts;
    for (std::size_t i = 0; i < names.size() && i < kShownNames; ++i)
        parts.push_back(shown(names[i]));
    // The remainder becomes a part of its own, so the joining below puts "and" before it: five
    // names give three names "and 2 more".
    if (names.size() > kShownNames)
        parts.push_back(std::to_string(names.size() - kShownNames) + " more");
    std::string list;
    for (std::size_t i = 0; i < parts.size(); ++i)
        list += (i == 0 ? "" : i + 1 == parts.size() ? " and " : ", ") + parts[i];
    // One or two names read well without a count.
    if (names.size() <= 2)
        return verb + " " + list + after + ".";
    return verb + " " + std::to_string(names.size()) + " players" + after + ": " + list + ".";
}

} // namespace vx
