/*
 * Groups commands into requests that fit a byte limit, and converts between a list of commands and
 * the joined text of one request. The packing walks the list once, measures each command in wire
 * bytes, and returns counts rather than texts; each count, with the index it starts from, is what
 * joinCommands takes. Order is kept, since a command joins the latest request or starts a new one.
 */
#include "transport/RequestPacking.h"

#include "base/Windows1252.h"
#include "transport/MapCommand.h"

namespace vx {

std::size_t wireBytes(std::string_view text) { return utf8ToWindows1252(text).size(); }

bool maySharePackedRequest(std::string_view command)
{
    if (command.empty() || holdsMapCommand(command))
        return false;
    bool quoted = false;
    for (std::size_t pos = 0; pos < command.size(); ++pos) {
        const char c = command[pos];
        if (c == '\n' || c == '\r' || c == '\0')
            return false;
        // Quotes decide what a separator means: say "a;b" may share a request, say a;b may not.
        if (c == '"')
            quoted = !quoted;
        else if (!quoted && (c == kCommandSeparator || (c == '/' && pos + 1 < command.size() && command[pos + 1] == '/')))
            return false;
    }
    return !quoted;
}

std::vector<std::size_t> packIntoRequests(const std::vector<std::string> &commands, std::size_t passwordBytes,
                                          std::size_t limit)
{
    return packIntoRequests(commands, passwordBytes, limit, {});
}

std::vector<std::size_t> packIntoRequests(const std::vector<std::string> &commands, std::size_t passwordBytes,
                                          std::size_t limit, const std::function<bool(std::size_t)> &mayShare)
{
    std::vector<std::size_t> counts;
    // The request so far: its bytes ("<password> " and the commands with
    // their separators) and whether another command may join it.
    std::size_t bytes = 0;
    bool open = false;
    for (std::size_t i = 0; i < commands.size(); ++i) {
        const std::size_t own = wireBytes(commands[i]);
        const bool shares = maySharePackedRequest(commands[i]) && (!mayShare || mayShare(i)) &&
                            passwordBytes + 1 + own <= limit;
        // With an 8-byte password, a limit of 20 and three 5-byte commands, the first makes 8 + 1
        // + 5 = 14 bytes, the second brings it to exactly 20 and still fits, and the third would
        // need 26, so the counts are 2 and 1.
        if (open && shares && bytes + 1 + own <= limit) {
            ++counts.back();
            bytes += 1 + own;
            continue;
        }
        counts.push_back(1);
        bytes = passwordBytes + 1 + own;
        // A command that must stay alone also closes its request, so the next one starts a new
        // request even if it would fit.
        open = shares;
    }
    return counts;
}

std::vector<std::string> splitRequest(std::string_view request)
{
    std::vector<std::string> commands;
    bool quoted = false;
    std::size_t start = 0;
    for (std::size_t pos = 0; pos <= request.size(); ++pos) {
        // A line feed is assumed just past the end, so the last command is stored by the same
        // branch as the others.
        const char c = pos < request.size() ? request[pos] : '\n';
        if (c == '"')
            quoted = !quoted;
        if ((c == kCommandSeparator && !quoted) || c == '\n') {
            if (pos > start)
                commands.emplace_back(request.substr(start, pos - start));
            start = pos + 1;
            // An unclosed quote ends with its line and does not hide separators on the next one.
            quoted = false;
        }
    }
    return commands;
}

std::string joinCommands(const std::vector<std::string> &commands, std::size_t first, std::size_t count)
{
    std::string joined;
    for (std::size_t i = first; i < first + count && i < commands.size(); ++i) {
        if (i > first)
            joined += kCommandSeparator;
        joined += commands[i];
    }
    return joined;
}

} // namespace vx
