#include "transport/MapCommand.h"

#include "base/TextUtils.h"
#include "transport/RequestPacking.h"

namespace vx {

namespace {

bool isMapCommandWord(std::string_view word)
{
    for (const std::string_view name : {"map", "map_rotate", "map_restart", "fast_restart", "devmap"})
        if (caseInsensitiveCompare(word, name) == 0)
            return true;
    return false;
}

// The first word of one command: white space is every byte up to the blank,
// and a quoted first word counts without its quotes.
std::string_view firstWord(std::string_view command)
{
    std::size_t pos = 0;
    while (pos < command.size() && static_cast<unsigned char>(command[pos]) <= ' ')
        ++pos;
    if (pos < command.size() && command[pos] == '"') {
        const std::size_t close = command.find('"', pos + 1);
        return command.substr(pos + 1, close == std::string_view::npos ? close : close - pos - 1);
    }
    std::size_t end = pos;
    while (end < command.size() && static_cast<unsigned char>(command[end]) > ' ' && command[end] != '"')
        ++end;
    return command.substr(pos, end - pos);
}

} // namespace

bool holdsMapCommand(std::string_view request)
{
    for (const auto &command : splitRequest(request))
        if (isMapCommandWord(firstWord(command)))
            return true;
    return false;
}

} // namespace vx
