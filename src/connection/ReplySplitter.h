#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vx {

// The reply to a request of several commands holds what each printed, one
// after another. These say which lines each command printed, or that the
// reply cannot be read that way.

// What a command prints, as far as a joint reply is read.
enum class PackedKind {
    Query,         // a dvar's name alone: `"name" is: "…"` and its domain
    Set,           // setadmindvar: nothing, or one line that names the dvar
    ClientCommand, // clientkick, banclient, tempbanclient: lines on its slot
    Silent,        // tell, say: nothing
    PlayerList,    // status, teamstatus: "map: …", the headings, one row a slot, a blank line
};

// None when what the command prints cannot be told apart from what another
// one prints (dvardump, kick by name, ...): it goes alone.
std::optional<PackedKind> packedKindOf(std::string_view command);

// Each command's share of `reply` (the text of the request that ran
// `commands` in order), in order, each as the command would have printed it
// alone. None when a line cannot be attributed to exactly one command, or
// when one of them has no PackedKind. Colour codes are ignored when lines
// are compared and kept in the shares.
std::optional<std::vector<std::string>> splitJointReply(const std::vector<std::string> &commands,
                                                        std::string_view reply);

// The value a dvar query's reply gives (`"name" is: "value^7" default: …`),
// without the "^7" the engine closes it with; none when the reply holds no
// such line or a latched value beside it.
struct QueriedDvar {
    std::string value;
    std::string defaultValue;
};
std::optional<QueriedDvar> queriedDvar(std::string_view reply);

} // namespace vx
