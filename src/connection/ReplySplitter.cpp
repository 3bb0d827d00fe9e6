/*
 * Divides the text that came back for several commands run in one request into one share per
 * command. Each command is first classified by the words it holds, then shareEnds lists where its
 * output could stop if it began at a given line. splitJointReply works backwards over commands and
 * lines, counting the ways in which they can cover the whole reply, and gives shares only when
 * there is exactly one. Matching uses lines without colour codes, while the shares are cut from
 * the original text. queriedDvar stands apart and reads the values from a single query's reply.
 */
#include "connection/ReplySplitter.h"

#include "base/TextUtils.h"
#include "transport/ResendClass.h"

#include <algorithm>
#include <charconv>

namespace vx {

namespace {

constexpr std::string_view kUnknownCommand = "Unknown command \"";
constexpr std::string_view kDomain = "  Domain is ";
constexpr std::string_view kDomainChoices = "  Domain is one of the following:";

bool endsWith(std::string_view text, std::string_view end)
{
    // The length test comes first: with a shorter text the subtraction would wrap and substr would
    // throw.
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// The command's words as the engine reads them: split at blanks, a quoted
// word without its quotes.
std::vector<std::string_view> wordsOf(std::string_view command)
{
    // The words are views into the command, so they must not outlive its text.
    std::vector<std::string_view> words;
    std::size_t pos = 0;
    while (pos < command.size()) {
        // Control characters count as blanks too. The cast keeps bytes above 127 from turning
        // negative and being taken for blanks.
        while (pos < command.size() && static_cast<unsigned char>(command[pos]) <= ' ')
            ++pos;
        if (pos == command.size())
            break;
        if (command[pos] == '"') {
            // A quote that is never closed runs to the end of the command: `say "hi` gives say and
            // hi. pos then lies one past the size, which ends the loop.
            const std::size_t close = std::min(command.find('"', pos + 1), command.size());
            words.push_back(command.substr(pos + 1, close - pos - 1));
            pos = close + 1;
            continue;
        }
        const std::size_t start = pos;
        // A quote also ends an unquoted word, so `a"b c"` gives two words, a and b c.
        while (pos < command.size() && static_cast<unsigned char>(command[pos]) > ' ' && command[pos] != '"')
            ++pos;
        words.push_back(command.substr(start, pos - start));
    }
    return words;
}

// The server reads every '%' of a request as '.', so it prints names that way.
std::string asServerReads(std::string_view name)
{
    std::string read(name);
    std::replace(read.begin(), read.end(), '%', '.');
    return read;
}

bool isOneOf(std::string_view word, std::initializer_list<std::string_view> names)
{
    return std::any_of(names.begin(), names.end(), [&](std::string_view name) { return sameName(word, name); });
}

// A command prepared for matching. It owns its strings, and target stays empty for silent
// commands, player lists and a client command typed without a slot.
struct Packed {
    PackedKind kind;
    std::string word;   // the first word, as "Unknown command" repeats it
    std::string target; // the dvar's name, or the slot as typed
};

std::optional<Packed> readPacked(std::string_view command)
{
    const auto words = wordsOf(command);
    if (words.empty())
        return std::nullopt;
    const std::string word = asServerReads(words[0]);
    const auto kind = packedKindOf(command);
    if (!kind)
        return std::nullopt;
    // What the output must mention depends on the kind: a query prints its own first word, while a
    // set or client command prints its second. `setadmindvar g_speed 190` therefore gets the
    // target g_speed.
    std::string target;
    if (*kind == PackedKind::Query)
        target = word;
    else if (*kind != PackedKind::Silent && words.size() > 1)
        target = asServerReads(words[1]);
    return Packed{*kind, word, target};
}

bool isUnknownCommandOf(std::string_view line, std::string_view word)
{
    // The exact length is the prefix, the word and the closing quote, 17 + 3 + 1 = 21 for foo.
    // Testing it first also keeps back() off an empty line.
    return line.size() == kUnknownCommand.size() + word.size() + 1 && startsWithString(line, kUnknownCommand) &&
           line.back() == '"' && sameName(line.substr(kUnknownCommand.size(), word.size()), word);
}

bool isChoiceLine(std::string_view line)
{
    // At least one leading blank is required. In `  1: on` the digits start at 2 and the colon is
    // at 3.
    const std::size_t digits = line.find_first_not_of(' ');
    if (digits == std::string_view::npos || digits == 0)
        return false;
    const std::size_t colon = line.find(": ", digits);
    // An empty run of digits would satisfy all_of, so `  : on` has to be refused by comparing the
    // two positions.
    return colon != std::string_view::npos && colon > digits &&
           std::all_of(line.begin() + static_cast<std::ptrdiff_t>(digits),
                       line.begin() + static_cast<std::ptrdiff_t>(colon), [](char c) { return c >= '0' && c <= '9'; });
}

// The ends of a dvar's description after its first line: an optional
// "latched" line (queries), an optional domain line, and the choices of an
// enumeration. Every prefix is a possible end.
void addDescriptionEnds(const std::vector<std::string> &lines, std::size_t next, bool latched,
                        std::vector<std::size_t> &ends)
{
    // The share may stop right after the first line, even when more description lines seem to
    // follow. With next at 1, the choices heading at 1 and choices at 2 and 3, the ends are 1, 2,
    // 3 and 4.
    ends.push_back(next);
    if (latched && next < lines.size() && startsWithString(lines[next], "latched: \"")) {
        ++next;
        ends.push_back(next);
    }
    if (next >= lines.size() || !startsWithString(lines[next], kDomain))
        return;
    // The heading of an enumeration also starts with the plain domain text, so only a full match
    // allows choice lines after it. This must be read before next moves on.
    const bool choices = lines[next] == kDomainChoices;
    ends.push_back(++next);
    while (choices && next < lines.size() && isChoiceLine(lines[next]))
        ends.push_back(++next);
}

bool namesDvar(std::string_view text, std::string_view name) { return sameName(text, name); }

bool isSetLine(std::string_view line, std::string_view name)
{
    for (const std::string_view end : {" is read only.", " is write protected.", " will be changed upon restarting."})
        if (endsWith(line, end) && namesDvar(line.substr(0, line.size() - end.size()), name))
            return true;
    constexpr std::string_view failed = "setadmindvar failed: dvar '";
    constexpr std::string_view notFound = "' not found.";
    return startsWithString(line, failed) && endsWith(line, notFound) &&
           namesDvar(line.substr(failed.size(), line.size() - failed.size() - notFound.size()), name);
}

bool isInvalidValueLine(std::string_view line, std::string_view name)
{
    constexpr std::string_view middle = "' is not a valid value for dvar '";
    if (line.empty() || line.front() != '\'' || !endsWith(line, "'"))
        return false;
    // The last occurrence is taken because the refused value comes first and may hold the same
    // words itself. The value is not compared, only the dvar's name.
    const std::size_t at = line.rfind(middle);
    return at != std::string_view::npos &&
           namesDvar(line.substr(at + middle.size(), line.size() - at - middle.size() - 1), name);
}

std::optional<long long> slotNumber(std::string_view text)
{
    // Nine digits at most always fit the number, so the conversion cannot overflow. A sign makes
    // the text no slot number.
    if (text.empty() || text.size() > 9 || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    long long slot = 0;
    std::from_chars(text.data(), text.data() + text.size(), slot);
    return slot;
}

// One line a client command prints about its slot: a refusal, or the kick
// that is its success.
bool isClientLine(std::string_view line, const Packed &command, bool &kicked)
{
    kicked = false;
    const std::string &slotText = command.target;
    const auto slot = slotNumber(slotText);
    // The number is written anew, so a slot typed as 07 is looked for as 7 in the lines below.
    const std::string number = slot ? std::to_string(*slot) : std::string();
    if (slotText.empty())
        return line == "No player specified." || startsWithString(line, "Usage: " + command.word + " ");
    if (!slot)
        return line == "Bad slot number: " + slotText;
    if (line == "Bad client slot: " + number || line == "Client " + number + " is not active")
        return true;
    if (sameName(command.word, "banclient") &&
        (line == "Can't ban user, GUID is 0" ||
         (startsWithString(line, "This GUID (") && endsWith(line, ") is already banned"))))
        return true;
    // Only the line that starts with the slot and a colon counts as a kick; the caller uses this
    // to decide whether a second line may belong to the command.
    kicked = startsWithString(line, number + ":");
    return kicked;
}

// Every end of a share that starts at line `start`; a command that may print
// nothing also ends where it starts (handled by the caller).
std::vector<std::size_t> shareEnds(const Packed &command, const std::vector<std::string> &lines, std::size_t start)
{
    std::vector<std::size_t> ends;
    // Past the last line there is nothing to match, so a command that has to print something
    // cannot start here.
    if (start >= lines.size())
        return ends;
    const std::string &line = lines[start];
    // Tested before the kinds because any of them can be answered this way, even one that is
    // otherwise silent.
    if (isUnknownCommandOf(line, command.word)) {
        ends.push_back(start + 1);
        return ends;
    }
    switch (command.kind) {
    case PackedKind::Query:
        // After the opening quote and the name come the seven characters `" is: "`. For sv_fps
        // that is 1 + 6 + 7 = 14 characters at least, with the comparison starting at 7.
        if (line.size() > command.target.size() + 7 && line.front() == '"' &&
            namesDvar(line.substr(1, command.target.size()), command.target) &&
            line.compare(command.target.size() + 1, 7, "\" is: \"") == 0)
            addDescriptionEnds(lines, start + 1, true, ends);
        break;
    case PackedKind::Set:
        if (isSetLine(line, command.target))
            ends.push_back(start + 1);
        else if (isInvalidValueLine(line, command.target))
            addDescriptionEnds(lines, start + 1, false, ends);
        break;
    case PackedKind::ClientCommand: {
        bool kicked = false;
        if (!isClientLine(line, command, kicked))
            break;
        ends.push_back(start + 1);
        // Both ends are offered, with and without the second line; which one holds depends on
        // whether the following commands can account for the rest.
        if (kicked && sameName(command.word, "tempbanclient") && start + 1 < lines.size() &&
            endsWith(lines[start + 1], ") was kicked by the server"))
            ends.push_back(start + 2);
        break;
    }
    case PackedKind::Silent:
        break;
    case PackedKind::PlayerList:
        // The rows end at the blank line; a stopped server says only so.
        if (line == "Server is not running.") {
            ends.push_back(start + 1);
        } else if (startsWithString(line, "map: ")) {
            // Without a blank line no end is added, so an unfinished list matches nothing. With
            // the map line at 0 and the first blank line at 4, the share ends at 5.
            for (std::size_t row = start + 1; row < lines.size(); ++row)
                if (lines[row].empty()) {
                    ends.push_back(row + 1);
                    break;
                }
        }
        break;
    }
    return ends;
}

bool mayPrintNothing(PackedKind kind) { return kind == PackedKind::Set || kind == PackedKind::Silent; }

} // namespace

std::optional<PackedKind> packedKindOf(std::string_view command)
{
    // The order of the tests matters: a lone unquoted word is a query unless it is an engine
    // command word, so status reaches the last test only if isEngineCommandWord knows it.
    const auto words = wordsOf(command);
    if (words.empty())
        return std::nullopt;
    const std::string_view word = words[0];
    if (words.size() == 1 && command.find('"') == std::string_view::npos && !isEngineCommandWord(word))
        return PackedKind::Query;
    // A set needs both a name and a value; with fewer words the command gets no kind.
    if (sameName(word, "setadmindvar") && words.size() >= 3)
        return PackedKind::Set;
    if (isOneOf(word, {"clientkick", "banclient", "tempbanclient"}))
        return PackedKind::ClientCommand;
    if (isOneOf(word, {"tell", "say"}))
        return PackedKind::Silent;
    if (words.size() == 1 && isOneOf(word, {"status", "teamstatus"}))
        return PackedKind::PlayerList;
    return std::nullopt;
}

std::optional<std::vector<std::string>> splitJointReply(const std::vector<std::string> &commands,
                                                        std::string_view reply)
{
    std::vector<Packed> packed;
    packed.reserve(commands.size());
    // One command without a kind makes the whole reply unreadable, since its lines could not be
    // told from the others.
    for (const auto &command : commands) {
        auto one = readPacked(command);
        if (!one)
            return std::nullopt;
        packed.push_back(std::move(*one));
    }
    // The lines without colour codes, and where each starts in the reply.
    std::vector<std::string> lines;
    std::vector<std::size_t> starts;
    // A line feed closes a line and does not open another: `a\n` is one line, `a\n\n` is two, the
    // second empty.
    for (std::size_t pos = 0; pos < reply.size();) {
        const std::size_t end = std::min(reply.find('\n', pos), reply.size());
        starts.push_back(pos);
        lines.push_back(stringByStrippingColorCodes(reply.substr(pos, end - pos)));
        pos = end + 1;
    }
    // This extra entry lets an end equal to the line count be looked up like any other.
    starts.push_back(reply.size());

    // ways[i][j]: how many ways commands i.. can have printed lines j..,
    // counted up to two; next[i][j]: where command i's share ends in the one way.
    const std::size_t n = packed.size();
    const std::size_t m = lines.size();
    std::vector<std::vector<unsigned char>> ways(n + 1, std::vector<unsigned char>(m + 1, 0));
    std::vector<std::vector<std::size_t>> next(n + 1, std::vector<std::size_t>(m + 1, 0));
    // No commands and no lines left is the only complete reading. The rest of this row stays 0, so
    // leftover lines rule a reading out.
    ways[n][m] = 1;
    // Row i reads row i + 1, so the last command has to be worked out first.
    for (std::size_t i = n; i-- > 0;) {
        for (std::size_t j = m + 1; j-- > 0;) {
            unsigned total = 0;
            const auto take = [&](std::size_t end) {
                if (ways[i + 1][end] == 0)
                    return;
                total += ways[i + 1][end];
                // A later match overwrites an earlier one. That does no harm, as next is followed
                // only where the count is one and a single end matched.
                next[i][j] = end;
            };
            if (mayPrintNothing(packed[i].kind))
                take(j);
            for (const std::size_t end : shareEnds(packed[i], lines, j))
                take(end);
            ways[i][j] = static_cast<unsigned char>(std::min(total, 2u));
        }
    }
    // Two sets of the dvar a with the single line `a is read only.` give a count of 2, as either
    // may have printed it, and so no split.
    if (ways[0][0] != 1)
        return std::nullopt;
    std::vector<std::string> shares;
    shares.reserve(n);
    std::size_t line = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t end = next[i][line];
        // The share runs up to the start of the next one, so it keeps its line feeds. A command
        // that printed nothing has end equal to line and gets an empty string.
        shares.emplace_back(reply.substr(starts[line], std::min(starts[end], reply.size()) - starts[line]));
        line = end;
    }
    return shares;
}

std::optional<QueriedDvar> queriedDvar(std::string_view reply)
{
    // The name, the current value and the default, each quoted; a latched
    // value makes a fourth and the reply is not trusted.
    const auto quoted = quotedStrings(reply);
    if (quoted.size() != 3)
        return std::nullopt;
    // The game ends both texts with a "^7" of its own, which is no part of
    // the value; every colour code before it is.
    const auto unquoted = [](const std::string &piece) {
        // The pieces still carry their quotes, which go first so that the colour code is at the
        // end. `"^1Red^7"` becomes ^1Red: only one closing code is removed.
        std::string text = piece.substr(1, piece.size() - 2);
        if (text.ends_with("^7"))
            text.resize(text.size() - 2);
        return text;
    };
    return QueriedDvar{unquoted(quoted[1]), unquoted(quoted[2])};
}

} // namespace vx
