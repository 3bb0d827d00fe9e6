#pragma once

#include "transport/RConResult.h"

#include <optional>
#include <string>
#include <string_view>

namespace vx {

class Alerts;

// What a command did, decided in one place for every caller. The server
// connection applies it to every reply before handing it on (the fakes in
// the tests do the same), so a caller only asks `reply.ok()`.

// "setadmindvar name "value"" as it goes out: the double quotes at the
// value's ends are removed, so that quotes a caller put around it are never
// doubled.
std::string setCommandText(std::string_view name, std::string_view value);

// Why a set must not go out, or none. The server reads the request as
// console text: a double quote in the value ends it early, a line break ends
// the command and a NUL the request, and the rest would run as further
// commands; a blank, a double quote, a semicolon or a control character in
// the name changes the command. Checked before anything is sent, echoed or
// recorded.
std::optional<std::string> setRefusalReason(std::string_view name, std::string_view value);

// The reply to `command` (the request as sent) with the engine's refusals
// marked (`refused`): a first line "Unknown command …" for any command; for
// "setadmindvar" the set's refusals ("setadmindvar failed: …", its usage
// text, "… is read only.", "… is write protected.", "… is not a valid value
// for dvar …"); for the commands on a client number (clientkick, banclient,
// tempbanclient, tell) a line the engine begins with "Client N is not
// active", "Bad slot number: ", "Bad client slot: ", "No player specified.",
// "Usage: ", "Can't ban user, GUID is 0" or "This GUID (…) is already
// banned". A failed exchange passes unchanged. Colour codes are not compared.
RConReply commandOutcome(std::string_view command, RConReply reply);

// The title of every alert that says a command or a set did not go through.
inline constexpr const char *kCommandFailureTitle = "Remote Command Failure";

// "'what' returned an error: " and the failure text or the engine's reply.
std::string returnedAnErrorText(std::string_view what, const RConReply &reply);
// The one alert of a failed command, with the caller's text as plain text
// (the colour codes of a reply in it removed).
void showCommandFailure(Alerts &alerts, const std::string &text);

} // namespace vx
