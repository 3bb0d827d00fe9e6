/*
 * Recognises a refused set by the wording of the reply's first line, whichever dvar it names.
 */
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
    // Replies come with their colour codes; the texts are matched without.
    const std::string plain = stringByStrippingColorCodes(reply.substr(0, reply.find('\n')));
    const std::string_view line = plain;
    // The value and the dvar's name surround the last phrase, so it is searched for anywhere in
    // the line. An empty reply matches nothing and counts as no refusal.
    return startsWithString(line, "setadmindvar failed") || startsWithString(line, "USAGE: setadmindvar") ||
           startsWithString(line, "Unknown command") || endsWith(line, " is read only.") ||
           endsWith(line, " is write protected.") || line.find("is not a valid value for dvar") != std::string_view::npos;
}

} // namespace vx
