#include "connection/SetReply.h"

#include "base/TextUtils.h"

namespace vx {

namespace {

bool endsWith(std::string_view text, std::string_view end)
{
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

} // namespace

bool isRefusedSet(std::string_view reply)
{
    const std::string_view line = reply.substr(0, reply.find('\n'));
    return startsWithString(line, "setadmindvar failed") || startsWithString(line, "USAGE: setadmindvar") ||
           startsWithString(line, "Unknown command") || endsWith(line, " is read only.") ||
           endsWith(line, " is write protected.") || line.find("is not a valid value for dvar") != std::string_view::npos;
}

} // namespace vx
