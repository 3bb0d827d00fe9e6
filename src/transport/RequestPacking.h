#pragma once

#include "transport/RCon.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vx {

// Several commands in one request. The engine splits a request's text at
// every ';' outside double quotes and runs each command in turn, and its rate
// limit counts requests, so commands that share a request share one slot.

// The separator between the commands of one request.
inline constexpr char kCommandSeparator = ';';

// The bytes a text takes on the wire: its Windows-1252 form. The server turns
// every '%' into '.', one byte for one, so that changes no count.
std::size_t wireBytes(std::string_view text);

// Whether a command may share a request with others as far as the request
// is concerned: it loads no map (a map command is sent alone, once, with the
// long wait), its double quotes are balanced, and it holds no ';', line
// break, NUL or "//" outside quotes, so that it stays one command and never
// swallows the next one.
bool maySharePackedRequest(std::string_view command);

// How many consecutive commands go in each request, in order: every request
// as "<password> a;b;c" fits `limit` bytes after the Windows-1252 conversion,
// no command is split, and a command that may not share a request, or that
// `mayShare` keeps apart, or that is too long even alone goes in one of its
// own (the exchange then refuses it with its usual text).
std::vector<std::size_t> packIntoRequests(const std::vector<std::string> &commands, std::size_t passwordBytes,
                                          std::size_t limit = RCon::kMaxRequestBytes);
std::vector<std::size_t> packIntoRequests(const std::vector<std::string> &commands, std::size_t passwordBytes,
                                          std::size_t limit, const std::function<bool(std::size_t)> &mayShare);

// The commands of a request as the engine splits it: at ';' outside double
// quotes and at line feeds; empty ones dropped.
std::vector<std::string> splitRequest(std::string_view request);

// "a;b;c" of `count` commands from `first`.
std::string joinCommands(const std::vector<std::string> &commands, std::size_t first, std::size_t count);
inline std::string joinCommands(const std::vector<std::string> &commands)
{
    return joinCommands(commands, 0, commands.size());
}

} // namespace vx
