/*
 * Vets and builds the text of a dvar set before it is sent, and afterwards reads a command's reply
 * to tell a refusal from a success. The check and the builder both pass the value through
 * withoutEndQuotes(), so what is checked is what gets sent. The builder itself checks nothing, so
 * the check has to come first. Refusals are recognised by the engine's wording once colour codes
 * are stripped, since an exchange can succeed although the server turned the command down.
 */
#include "connection/CommandOutcome.h"

#include "base/TextUtils.h"
#include "platform/Alerts.h"

#include <array>

namespace vx {

namespace {

bool endsWith(std::string_view text, std::string_view end)
{
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

std::string_view firstLine(std::string_view text) { return text.substr(0, text.find('\n')); }

// The command's first word: what the engine runs.
std::string_view commandWord(std::string_view command)
{
    // For an empty or all-blank command the search gives npos, on which substr would throw; the
    // clamp makes the word empty instead.
    const std::string_view rest = command.substr(std::min(command.find_first_not_of(' '), command.size()));
    return rest.substr(0, rest.find(' '));
}

bool isRefusedSet(std::string_view line)
{
    return startsWithString(line, "setadmindvar failed") || startsWithString(line, "USAGE: setadmindvar") ||
           endsWith(line, " is read only.") || endsWith(line, " is write protected.") ||
           line.find("is not a valid value for dvar") != std::string_view::npos;
}

bool takesClientNumber(std::string_view word)
{
    for (const std::string_view command : {"clientkick", "banclient", "tempbanclient", "tell"})
        if (sameName(word, command))
            return true;
    return false;
}

// A kicked player's name is his own text, so only a line the engine begins counts.
bool isClientRefusalLine(std::string_view line)
{
    constexpr std::array<std::string_view, 5> starts{"Bad slot number: ", "Bad client slot: ", "No player specified.",
                                                     "Usage: ", "Can't ban user, GUID is 0"};
    for (const std::string_view start : starts)
        if (startsWithString(line, start))
            return true;
    return (startsWithString(line, "Client ") && endsWith(line, " is not active")) ||
           (startsWithString(line, "This GUID (") && line.find(") is already banned") != std::string_view::npos);
}

bool isClientRefusal(std::string_view reply)
{
    // For "a\nb" the lines start at 0 and 2, then start becomes 4 and the loop ends. Without the
    // clamp to the size, npos + 1 would wrap to 0 and the loop would never finish.
    std::size_t start = 0;
    while (start < reply.size()) {
        const std::size_t end = std::min(reply.find('\n', start), reply.size());
        if (isClientRefusalLine(reply.substr(start, end - start)))
            return true;
        start = end + 1;
    }
    return false;
}

bool isRefusal(std::string_view command, std::string_view reply)
{
    const std::string line = stringByStrippingColorCodes(firstLine(reply));
    if (startsWithString(line, "Unknown command"))
        return true;
    const std::string_view word = commandWord(command);
    if (sameName(word, "setadmindvar"))
        return isRefusedSet(line);
    // Client commands have the whole reply searched, not just its first line, as the refusal may
    // follow other output.
    return takesClientNumber(word) && isClientRefusal(stringByStrippingColorCodes(reply));
}

} // namespace

std::string setCommandText(std::string_view name, std::string_view value)
{
    // The name g_speed with the value 190 gives: setadmindvar g_speed "190".
    return "setadmindvar " + std::string(name) + " \"" + std::string(withoutEndQuotes(value)) + "\"";
}

// A returned text means the set must not be sent; nullopt lets it through. An empty value passes,
// an empty name does not.
std::optional<std::string> setRefusalReason(std::string_view name, std::string_view value)
{
    if (name.empty())
        return "The setting has no dvar name; nothing was sent.";
    for (const char c : name) {
        // Where char is signed, bytes from 0x80 up would be negative and count as control
        // characters without this cast.
        const auto byte = static_cast<unsigned char>(c);
        if (c == ' ' || c == '"' || c == ';' || byte < 0x20 || byte == 0x7F)
            return "The dvar name holds a blank, a double quote, a semicolon or a control character, which would "
                   "change the command on the server; nothing was sent.";
    }
    const std::string_view sent = withoutEndQuotes(value);
    // Only quotes left after the end quotes are removed count. A semicolon is accepted here,
    // unlike in the name, because the value travels inside quotes.
    if (sent.find('"') != std::string_view::npos)
        return "The value holds a double quote, which would end it early on the server and run the rest as "
               "further commands; nothing was sent.";
    if (sent.find_first_of("\r\n") != std::string_view::npos)
        return "The value holds a line break, which would end the command on the server and run the rest as "
               "further commands; nothing was sent.";
    if (sent.find('\0') != std::string_view::npos)
        return "The value holds a NUL character, which would cut the request short on the server; nothing was "
               "sent.";
    return std::nullopt;
}

RConReply commandOutcome(std::string_view command, RConReply reply)
{
    // The code stays a success on a refusal, so callers have to look at both it and the refused
    // flag.
    if (reply.code == RConResultSuccess && isRefusal(command, reply.text))
        reply.refused = true;
    return reply;
}

std::string returnedAnErrorText(std::string_view what, const RConReply &reply)
{
    return "'" + std::string(what) + "' returned an error: " + reply.text;
}

// Replies come with their colour codes; an alert shows plain text.
void showCommandFailure(Alerts &alerts, const std::string &text)
{
    alerts.showAlert(kCommandFailureTitle, stringByStrippingColorCodes(text));
}

} // namespace vx
