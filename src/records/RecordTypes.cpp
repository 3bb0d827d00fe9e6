/*
 * Names ban scopes and reads them back; the parser compares with banScopeText's own output, so
 * changed wording stops older texts from being recognised.
 */
#include "records/RecordTypes.h"

namespace vx {

const char *banScopeText(BanScope scope)
{
    return scope == BanScope::EveryServer ? "every server" : "this server";
}

std::optional<BanScope> banScopeFromText(const std::string &text)
{
    if (text == banScopeText(BanScope::ThisServer))
        return BanScope::ThisServer;
    if (text == banScopeText(BanScope::EveryServer))
        return BanScope::EveryServer;
    return std::nullopt;
}

} // namespace vx
