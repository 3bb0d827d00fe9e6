#include "transport/ResendClass.h"

#include "base/TextUtils.h"
#include "transport/MapCommand.h"

namespace vx {

namespace {

bool isOneOf(std::string_view word, std::initializer_list<std::string_view> names)
{
    for (const std::string_view name : names)
        if (caseInsensitiveCompare(word, name) == 0)
            return true;
    return false;
}

// The request as one bare word: nothing but a run of printable bytes without
// quotes or a command separator, blanks around it allowed. Empty otherwise.
std::string_view bareWord(std::string_view request)
{
    const std::string_view word = trimmed(request, " \t\r");
    for (const char c : word)
        if (static_cast<unsigned char>(c) <= ' ' || c == '"' || c == ';')
            return {};
    return word;
}

} // namespace

bool isEngineCommandWord(std::string_view word)
{
    // What a dedicated server runs as a command rather than reading a dvar:
    // the commands this console sends and the engine's other ones that act
    // when given alone.
    return isOneOf(word, {"dvardump",  "status",       "teamstatus",   "serverinfo",   "systeminfo",
                          "map",       "map_rotate",   "map_restart",  "fast_restart", "devmap",
                          "clientkick", "banclient",   "tempbanclient", "unbanuser",   "kick",
                          "onlykick",  "tempbanuser",  "banuser",      "tell",         "say",
                          "setadmindvar", "set",       "seta",         "sets",         "reset",
                          "toggle",    "exec",         "writeconfig",  "vstr",         "quit",
                          "killserver", "cmdlist",     "dvarlist",     "echo",         "wait",
                          "meminfo",   "heartbeat",    "gamecomplete", "record",       "stoprecord",
                          "demo",      "unbindall",    "bind",         "net_restart"});
}

ResendClass resendClassOf(std::string_view request, const std::function<bool(std::string_view)> &bareWordReads)
{
    if (holdsMapCommand(request))
        return ResendClass::MapCommand;
    const std::string_view word = bareWord(request);
    if (word.empty())
        return ResendClass::Change;
    if (isOneOf(word, {"dvardump", "status", "teamstatus", "serverinfo"}))
        return ResendClass::Read;
    return bareWordReads && bareWordReads(word) ? ResendClass::Read : ResendClass::Change;
}

ResendClass resendClassOf(std::string_view request)
{
    return resendClassOf(request, [](std::string_view word) { return !isEngineCommandWord(word); });
}

} // namespace vx
