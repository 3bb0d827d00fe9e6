/*
 * Parses, cleans, formats and compares text held as UTF-8 bytes. Quoted strings are read by a
 * cursor that skips white space before each scan, colour codes are removed in place in a single
 * pass, and the printf-like formatter parses each conversion, picks its argument and hands it to a
 * text or a number appender. Text widths and precisions count code points through helpers that
 * look only at lead bytes, while strict checking is left to the UTF-8 decoder. The functions keep
 * no state between calls, and returned views point into the caller's text.
 */
#include "base/TextUtils.h"

#include <cstdio>
#include <cstring>

namespace vx {

namespace {

// --- quotedStrings --------------------------------------------------------

// Byte length of the white-space or line-end character at `pos`, 0 if none:
// ASCII blanks and line ends, NEL, and the Unicode space and separator
// characters.
std::size_t whiteSpaceLength(std::string_view s, std::size_t pos)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char b = byte(pos);
    if (b == ' ' || (b >= 0x09 && b <= 0x0D))
        return 1;
    // The multi-byte characters looked for start at 0xC2 or above. A sequence cut off by the end
    // of the text counts as no white space, here and in the three-byte check below.
    if (b < 0xC2 || pos + 1 >= s.size())
        return 0;
    const unsigned char b1 = byte(pos + 1);
    if (b == 0xC2)
        return (b1 == 0x85 || b1 == 0xA0) ? 2 : 0;
    if (pos + 2 >= s.size())
        return 0;
    const unsigned char b2 = byte(pos + 2);
    if (b == 0xE1)
        return (b1 == 0x9A && b2 == 0x80) ? 3 : 0; // U+1680
    if (b == 0xE2 && b1 == 0x80)
        return (b2 <= 0x8A || b2 == 0xA8 || b2 == 0xA9 || b2 == 0xAF) ? 3 : 0; // U+2000-200A, 2028, 2029, 202F
    if (b == 0xE2 && b1 == 0x81)
        return b2 == 0x9F ? 3 : 0; // U+205F
    if (b == 0xE3)
        return (b1 == 0x80 && b2 == 0x80) ? 3 : 0; // U+3000
    return 0;
}

// A cursor that skips white space before every scan, as the quoted-strings
// format of the server's replies expects.
class QuoteScanner final {
public:
    explicit QuoteScanner(std::string_view text) : m_text(text) {}

    // Trailing white space counts as the end. The cursor itself stays where it is.
    bool atEnd() const
    {
        std::size_t pos = m_pos;
        while (pos < m_text.size()) {
            const std::size_t n = whiteSpaceLength(m_text, pos);
            if (n == 0)
                return false;
            pos += n;
        }
        return true;
    }

    // Collects the characters up to the next double quote, leaving the cursor
    // on it; false (nothing collected) when the cursor already stands on it.
    bool scanUpToQuote(std::string &collected)
    {
        // White space in front of the piece is dropped, white space before the closing quote is
        // kept. With no quote left, the piece is the whole rest of the text.
        skipWhiteSpace();
        const std::size_t quote = m_text.find('"', m_pos);
        const std::size_t end = quote == std::string_view::npos ? m_text.size() : quote;
        // `collected` is left untouched here, so a caller that ignores the result must pass in an
        // empty string.
        if (end == m_pos)
            return false;
        collected.assign(m_text.substr(m_pos, end - m_pos));
        m_pos = end;
        return true;
    }

    void stepOverQuote()
    {
        skipWhiteSpace();
        if (m_pos < m_text.size() && m_text[m_pos] == '"')
            ++m_pos;
    }

private:
    void skipWhiteSpace()
    {
        while (m_pos < m_text.size()) {
            const std::size_t n = whiteSpaceLength(m_text, m_pos);
            if (n == 0)
                return;
            m_pos += n;
        }
    }

    std::string_view m_text;
    std::size_t m_pos = 0;
};

// --- formatText -----------------------------------------------------------

// The first `count` code points of `s`.
std::string_view codePointPrefix(std::string_view s, std::size_t count)
{
    std::size_t seen = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // Only a byte that starts a character is counted, and the cut falls on the start of the
        // one after the last wanted. For "é€x" and a count of 2 that is byte 5, after two and
        // three bytes.
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
            if (seen == count)
                return s.substr(0, i);
            ++seen;
        }
    }
    return s;
}

std::string numberText(const FormatArg &arg)
{
    switch (arg.kind()) {
    case FormatArg::Kind::Signed:
        return std::to_string(arg.signedValue());
    case FormatArg::Kind::Unsigned:
        return std::to_string(arg.unsignedValue());
    case FormatArg::Kind::Floating: {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%g", arg.floatingValue());
        return buffer;
    }
    case FormatArg::Kind::Text:
        break;
    }
    return std::string(arg.text());
}

// One parsed conversion. A width or precision of -1 means that none was written, which differs
// from a precision of 0: that one cuts a text to nothing.
struct Conversion {
    std::string flags;
    int width = -1;
    int precision = -1;
    char type = 0;
};

// The precision cuts first, then the width pads what is left: "%-6.3s" with "héllo" gives "hél"
// and three spaces.
void appendText(std::string &out, std::string_view value, const Conversion &c)
{
    if (c.precision >= 0)
        value = codePointPrefix(value, static_cast<std::size_t>(c.precision));
    const std::size_t length = codePointCount(value);
    const std::size_t pad = c.width > 0 && static_cast<std::size_t>(c.width) > length
                                ? static_cast<std::size_t>(c.width) - length
                                : 0;
    const bool left = c.flags.find('-') != std::string::npos;
    if (!left)
        out.append(pad, ' ');
    out += value;
    if (left)
        out.append(pad, ' ');
}

void appendNumber(std::string &out, const FormatArg &arg, const Conversion &c)
{
    if (arg.kind() == FormatArg::Kind::Text) {
        appendText(out, arg.text(), c);
        return;
    }
    // The conversion is rebuilt for snprintf without the length modifiers of the caller's format;
    // "ll" is put in for whole numbers because the values are passed as long long or unsigned long
    // long. "%5ld" thus runs as "%5lld".
    std::string printfFormat = "%" + c.flags;
    if (c.width >= 0)
        printfFormat += std::to_string(c.width);
    if (c.precision >= 0)
        printfFormat += "." + std::to_string(c.precision);
    const auto asSigned = [&] {
        return arg.kind() == FormatArg::Kind::Signed     ? arg.signedValue()
               : arg.kind() == FormatArg::Kind::Unsigned ? static_cast<long long>(arg.unsignedValue())
                                                         : static_cast<long long>(arg.floatingValue());
    };
    char buffer[512];
    int n = 0;
    switch (c.type) {
    case 'd':
    case 'i':
        n = std::snprintf(buffer, sizeof buffer, (printfFormat + "lld").c_str(), asSigned());
        break;
    case 'u':
    case 'x':
    case 'X':
    case 'o':
        // A negative value wraps to 64 bits here: -1 with %x prints sixteen f's.
        n = std::snprintf(buffer, sizeof buffer, (printfFormat + "ll" + c.type).c_str(),
                          static_cast<unsigned long long>(asSigned()));
        break;
    default: {
        const double value = arg.kind() == FormatArg::Kind::Floating ? arg.floatingValue()
                                                                     : static_cast<double>(asSigned());
        n = std::snprintf(buffer, sizeof buffer, (printfFormat + c.type).c_str(), value);
        break;
    }
    }
    // snprintf returns the length the full text would have had, so the copy is held to the 511
    // characters the buffer can carry.
    if (n > 0)
        out.append(buffer, std::min<std::size_t>(static_cast<std::size_t>(n), sizeof buffer - 1));
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Stops once the value has reached 100000, which keeps it far from overflow: "1234567" gives
// 123456 and leaves the 7 unread. With no digit at `pos` it gives 0, so "%.f" has a precision of
// 0.
int readNumber(std::string_view s, std::size_t &pos)
{
    int value = 0;
    while (pos < s.size() && isDigit(s[pos]) && value < 100000)
        value = value * 10 + (s[pos++] - '0');
    return value;
}

} // namespace

// Returns each closed string with its quotes: `a "b" c "d"` gives `"b"` and `"d"`. An empty string
// is kept as two quotes; one that never closes is dropped.
std::vector<std::string> quotedStrings(std::string_view text)
{
    std::vector<std::string> result;
    QuoteScanner scanner(text);
    if (scanner.atEnd())
        return result;
    std::string skipped;
    std::string piece;
    do {
        scanner.scanUpToQuote(skipped);
        scanner.stepOverQuote();

        // Fresh for each string, since the scan leaves it as it was when the closing quote follows
        // at once.
        std::string content;
        scanner.scanUpToQuote(content);
        // A backslash before the quote means that the string goes on: it is overwritten with the
        // quote and the next piece is joined on, so `"a\"b"` is returned as `"a"b"`.
        while (!scanner.atEnd() && !content.empty() && content.back() == '\\') {
            content.back() = '"';
            scanner.stepOverQuote();
            if (scanner.scanUpToQuote(piece))
                content += piece;
        }
        if (!scanner.atEnd())
            result.push_back('"' + content + '"');
        scanner.stepOverQuote();
    } while (!scanner.atEnd());
    return result;
}

// In "^^12" pass 1 removes the inner pair and pass 2 the outer one, so nothing is left. In "^^21"
// the outer pair forms only in pass 2, too late for pass 1, and "^1" stays.
void stripColorCodesInPlace(std::string &text)
{
    // One pass that gives exactly what ten passes (digit 0 first) give. The
    // output is a stack; a caret at its top pairs with an incoming digit d
    // when the two became neighbours before pass d, i.e. when everything
    // removed between them went in an earlier pass. `pending` is the latest
    // pass that removed anything between the top and the next character, and
    // `caretTimes` holds, for each live caret at the top, when it became the
    // neighbour of what lies under it. A non-caret on the stack is never
    // removed, so the live carets are always the top run.
    char *const data = text.data();
    const std::size_t size = text.size();
    std::size_t read = 0;
    std::size_t write = 0;
    int pending = -1;
    std::string caretTimes; // small runs stay in the string's own buffer

    while (read < size) {
        if (caretTimes.empty()) {
            // Nothing can be removed before the next caret: move the run.
            const void *found = std::memchr(data + read, '^', size - read);
            const std::size_t caret = found ? static_cast<std::size_t>(static_cast<const char *>(found) - data) : size;
            if (caret != read) {
                // `write` never passes `read`, so the text can be rewritten in place; the two
                // ranges may overlap, hence memmove.
                if (write != read)
                    std::memmove(data + write, data + read, caret - read);
                write += caret - read;
                read = caret;
                pending = -1;
                continue;
            }
        }
        const char c = data[read++];
        if (!caretTimes.empty() && isDigit(c) && pending < c - '0') {
            // The gap is closed only when both this pair and whatever lay under its caret are
            // gone, so the later pass counts. In "^^3^12" the 3 goes in pass 3, which leaves
            // `pending` at 3 after "^1" is removed, and the "^2" that remains is kept.
            pending = std::max<int>(c - '0', caretTimes.back());
            caretTimes.pop_back();
            --write;
            continue;
        }
        if (c == '^')
            caretTimes.push_back(static_cast<char>(pending));
        else
            caretTimes.clear();
        data[write++] = c;
        pending = -1;
    }
    text.resize(write);
}

std::string stringByStrippingColorCodes(std::string_view text)
{
    std::string result(text);
    stripColorCodesInPlace(result);
    return result;
}

std::string_view trimmed(std::string_view text, std::string_view characters)
{
    // Text made up only of `characters`, or empty, gives an empty view; this check also keeps npos
    // out of the length below.
    const auto first = text.find_first_not_of(characters);
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(characters) - first + 1);
}

// Keeps the text one quoted argument on one line: an inner double quote would end it early, so it
// becomes a single quote, and each line-break character becomes a space. The length never changes
// apart from the two outer quotes.
std::string quotedArgument(std::string_view text)
{
    std::string quoted;
    quoted.reserve(text.size() + 2);
    quoted += '"';
    for (const char c : text) {
        if (c == '"')
            quoted += '\'';
        else if (c == '\r' || c == '\n')
            quoted += ' ';
        else
            quoted += c;
    }
    quoted += '"';
    return quoted;
}

bool startsWithString(std::string_view text, std::string_view prefix)
{
    // An empty prefix matches nothing. A text shorter than the prefix is compared as a whole and
    // so differs.
    return !prefix.empty() && text.substr(0, prefix.size()) == prefix;
}

// Folds only A to Z, exactly as caseInsensitiveCompare does, so names equal there hash alike.
// Change both folds together.
std::size_t NameHash::operator()(std::string_view name) const
{
    // FNV-1a over the letters folded to lower case.
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : name) {
        const auto u = static_cast<unsigned char>(c);
        hash = (hash ^ (u >= 'A' && u <= 'Z' ? u + ('a' - 'A') : u)) * 1099511628211ull;
    }
    return static_cast<std::size_t>(hash);
}

// Orders by unsigned byte after folding, so bytes of non-ASCII characters sort after ASCII. When
// one text begins the other, the shorter comes first. Only the sign of the result has a meaning.
int caseInsensitiveCompare(std::string_view a, std::string_view b)
{
    const auto fold = [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u >= 'A' && u <= 'Z' ? u + ('a' - 'A') : u;
    };
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const int d = fold(a[i]) - fold(b[i]);
        if (d != 0)
            return d;
    }
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

std::string formatText(std::string_view format, const std::vector<FormatArg> &args)
{
    std::string out;
    out.reserve(format.size() + 16 * args.size());
    std::size_t nextArg = 0;
    std::size_t pos = 0;
    while (pos < format.size()) {
        const std::size_t percent = format.find('%', pos);
        if (percent == std::string_view::npos) {
            out += format.substr(pos);
            break;
        }
        out += format.substr(pos, percent - pos);
        pos = percent + 1;
        if (pos < format.size() && format[pos] == '%') {
            out += '%';
            ++pos;
            continue;
        }

        Conversion c;
        std::size_t argIndex = nextArg;
        // Digits here may be an argument position or a flag and width, and only a '$' after them
        // tells which. In "%05d" there is none, so `pos` stays put and they are read again as the
        // flag 0 and width 5.
        std::size_t digitsEnd = pos;
        while (digitsEnd < format.size() && isDigit(format[digitsEnd]))
            ++digitsEnd;
        if (digitsEnd > pos && digitsEnd < format.size() && format[digitsEnd] == '$') {
            // Positions count from 1. A position of 0 wraps to the largest size_t, which the range
            // check below turns away.
            argIndex = static_cast<std::size_t>(readNumber(format, pos)) - 1;
            ++pos;
        }
        while (pos < format.size() && std::strchr("-+ 0#'", format[pos]) != nullptr)
            c.flags += format[pos++];
        if (pos < format.size() && isDigit(format[pos]))
            c.width = readNumber(format, pos);
        if (pos < format.size() && format[pos] == '.') {
            ++pos;
            c.precision = readNumber(format, pos);
        }
        while (pos < format.size() && std::strchr("hlqLzjt", format[pos]) != nullptr)
            ++pos;
        // The character at `pos` is not copied here but read again as ordinary text, and no
        // argument is used up: "%5y" comes out unchanged.
        if (pos >= format.size() || std::strchr("@sdiuxXofFgGeEaA", format[pos]) == nullptr) {
            // Not a conversion we know: keep it as written.
            out += format.substr(percent, pos - percent);
            continue;
        }
        c.type = format[pos++];
        // A conversion without a position takes the argument after the last one used: in "%2$s %s"
        // the second takes the third argument. A conversion with no argument left writes nothing.
        nextArg = argIndex + 1;
        if (argIndex >= args.size())
            continue;
        const FormatArg &arg = args[argIndex];
        if (c.type == '@' || c.type == 's')
            appendText(out, arg.kind() == FormatArg::Kind::Text ? std::string(arg.text()) : numberText(arg), c);
        else
            appendNumber(out, arg, c);
    }
    return out;
}

void writeLine(std::ostream &out, std::string_view text)
{
    // Unformatted output, so a width or fill set on the stream has no effect, and the line end
    // does not flush it.
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.put('\n');
}

void writeLine(std::string &out, std::string_view text)
{
    out += text;
    out += '\n';
}

// Decodes one UTF-8 sequence at `pos`; on invalid input returns false and
// consumes one byte.
bool nextUtf8CodePoint(std::string_view s, std::size_t &pos, char32_t &cp)
{
    // `pos` must lie inside the text. After a failure `cp` may hold a partial value and is not to
    // be used.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char lead = byte(pos);
    std::size_t length = 0;
    char32_t minimum = 0;
    if (lead < 0x80) {
        cp = lead;
        ++pos;
        // Lead bytes 0xC0 and 0xC1 could only start overlong forms, and those above 0xF4 only
        // values past U+10FFFF, so neither range is accepted below.
        return true;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, cp = lead & 0x1F, minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, cp = lead & 0x0F, minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, cp = lead & 0x07, minimum = 0x10000;
    } else {
        ++pos;
        return false;
    }
    if (pos + length > s.size()) {
        ++pos;
        return false;
    }
    for (std::size_t i = 1; i < length; ++i) {
        const unsigned char b = byte(pos + i);
        if ((b & 0xC0) != 0x80) {
            ++pos;
            return false;
        }
        // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC, the euro
        // sign.
        cp = (cp << 6) | (b & 0x3F);
    }
    // `minimum` refuses a value written in more bytes than it needs, such as E0 80 80 for zero.
    // Surrogates are no characters of their own in UTF-8.
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++pos;
        return false;
    }
    pos += length;
    return true;
}

bool isValidUtf8(std::string_view text)
{
    std::size_t pos = 0;
    char32_t cp = 0;
    while (pos < text.size())
        if (!nextUtf8CodePoint(text, pos, cp))
            return false;
    return true;
}

// Counts the bytes that are not continuation bytes, without checking validity: the five bytes of
// "é€" give 2.
std::size_t codePointCount(std::string_view s)
{
    std::size_t n = 0;
    for (const char c : s)
        n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

} // namespace vx
