#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <ostream>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace vx {

// Small helpers on text, dictionaries and output files that every subsystem
// shares. All text is UTF-8.

// The quoted strings of a server reply, in order, each still wrapped in its
// double quotes. A backslash before a double quote escapes it; white space
// right after an opening (or escaped) quote is dropped; an unfinished quoted
// string at the end is dropped.
std::vector<std::string> quotedStrings(std::string_view text);

// Removes the game's colour codes (a caret and a digit). The digits are
// removed one after another, 0 first, so a removal can leave a caret before a
// digit that was already handled: "^^10" becomes "^0".
std::string stringByStrippingColorCodes(std::string_view text);
void stripColorCodesInPlace(std::string &text);

// True when the first occurrence of `prefix` in `text` is at its start; an
// empty prefix never matches.
bool startsWithString(std::string_view text, std::string_view prefix);

// The text without any of `characters` at either end; empty when it holds
// nothing else.
std::string_view trimmed(std::string_view text, std::string_view characters);
// A value without the double quotes at its ends: `""x""` and `"x"` both give
// `x`, so quotes the caller put around a value are never doubled.
inline std::string_view withoutEndQuotes(std::string_view value) { return trimmed(value, "\""); }

// A text as one quoted argument of a console command, quotes included. The
// engine ends a quoted part at every double quote, backslash or not, splits
// commands at ';' outside quotes and ends the request at a line feed; so
// every double quote becomes an apostrophe and every CR or LF a blank, and
// nothing in the text can leave the quotes or start another command.
std::string quotedArgument(std::string_view text);

// Decodes the UTF-8 sequence at `pos` into `cp` and moves past it. Invalid
// input (overlong forms, surrogates, values past Unicode, cut sequences)
// returns false and moves past one byte.
bool nextUtf8CodePoint(std::string_view text, std::size_t &pos, char32_t &cp);
bool isValidUtf8(std::string_view text);

// Characters (UTF-8 code points) in the text; widths in output files count these.
std::size_t codePointCount(std::string_view text);

// Byte-wise comparison with ASCII letters folded to lower case: <0, 0 or >0.
int caseInsensitiveCompare(std::string_view a, std::string_view b);
// The engine's names (dvars, commands) are the same whatever the case of their letters.
inline bool sameName(std::string_view a, std::string_view b) { return caseInsensitiveCompare(a, b) == 0; }
// A hashed dictionary keyed by such names: std::unordered_map<std::string, T,
// NameHash, SameName>.
struct NameHash {
    std::size_t operator()(std::string_view name) const;
};
struct SameName {
    bool operator()(std::string_view a, std::string_view b) const { return sameName(a, b); }
};

// The keys in case-insensitive ascending order; keys that differ only in case
// come in no promised order relative to each other.
template <typename T>
std::vector<std::string> sortedKeys(const std::map<std::string, T> &dictionary)
{
    std::vector<std::string> keys;
    keys.reserve(dictionary.size());
    for (const auto &entry : dictionary)
        keys.push_back(entry.first);
    std::stable_sort(keys.begin(), keys.end(),
                     [](const std::string &a, const std::string &b) { return caseInsensitiveCompare(a, b) < 0; });
    return keys;
}

template <typename T>
std::vector<T> valuesSortedByKey(const std::map<std::string, T> &dictionary)
{
    std::vector<T> values;
    values.reserve(dictionary.size());
    for (const auto &key : sortedKeys(dictionary))
        values.push_back(dictionary.at(key));
    return values;
}

// One argument of formatText: a text, a signed or unsigned integer or a
// floating-point number.
class FormatArg final {
public:
    enum class Kind { Text, Signed, Unsigned, Floating };

    FormatArg(std::string_view text) : m_kind(Kind::Text), m_text(text) {}
    FormatArg(const std::string &text) : m_kind(Kind::Text), m_text(text) {}
    FormatArg(const char *text) : m_kind(Kind::Text), m_text(text ? text : "") {}
    template <typename T, std::enable_if_t<std::is_integral_v<T> && std::is_signed_v<T>, int> = 0>
    FormatArg(T value) : m_kind(Kind::Signed), m_signed(value)
    {
    }
    template <typename T, std::enable_if_t<std::is_integral_v<T> && std::is_unsigned_v<T>, int> = 0>
    FormatArg(T value) : m_kind(Kind::Unsigned), m_unsigned(value)
    {
    }
    FormatArg(double value) : m_kind(Kind::Floating), m_floating(value) {}

    Kind kind() const { return m_kind; }
    std::string_view text() const { return m_text; }
    long long signedValue() const { return m_signed; }
    unsigned long long unsignedValue() const { return m_unsigned; }
    double floatingValue() const { return m_floating; }

private:
    Kind m_kind;
    std::string_view m_text;
    long long m_signed = 0;
    unsigned long long m_unsigned = 0;
    double m_floating = 0;
};

// printf-style formatting: %@ and %s take a text (a number is written in
// decimal), with optional positions ("%2$@"), the "-" flag, a width and a
// precision counted in characters; %d %i %u %x %X %f %g %e take numbers with
// the usual flags, width and precision (length modifiers are accepted and
// ignored); %% is a percent sign. A conversion without an argument writes
// nothing.
std::string formatText(std::string_view format, const std::vector<FormatArg> &args);

template <typename... Args>
std::string formatText(std::string_view format, const Args &...args)
{
    return formatText(format, std::vector<FormatArg>{FormatArg(args)...});
}

// UTF-8 line writers, without byte-order mark; a line ends with one line feed.
// They write to a stream or append to a buffer (to be saved with
// saveFileAtomically).
void writeLine(std::ostream &out, std::string_view text = {});
void writeLine(std::string &out, std::string_view text = {});

template <typename... Args>
void writeFormat(std::ostream &out, std::string_view format, const Args &...args)
{
    out << formatText(format, args...);
}
template <typename... Args>
void writeFormat(std::string &out, std::string_view format, const Args &...args)
{
    out += formatText(format, args...);
}
template <typename Sink, typename... Args>
void writeLineFormat(Sink &out, std::string_view format, const Args &...args)
{
    writeLine(out, formatText(format, args...));
}

} // namespace vx
