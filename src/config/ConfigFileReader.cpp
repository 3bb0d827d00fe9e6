#include "config/ConfigFileReader.h"

#include "base/TextUtils.h"
#include "base/Windows1252.h"
#include "platform/ReadFile.h"

#include <cerrno>
#include <iconv.h>

namespace vx {

namespace {

// The text of a multi-byte encoding as UTF-8; none when it is not valid.
std::optional<std::string> convertToUtf8(std::string_view bytes, const char *encoding)
{
    iconv_t converter = ::iconv_open("UTF-8", encoding);
    if (converter == reinterpret_cast<iconv_t>(-1))
        return std::nullopt;
    std::string out(bytes.size() * 2 + 16, '\0');
    char *in = const_cast<char *>(bytes.data());
    std::size_t inLeft = bytes.size();
    std::size_t written = 0;
    bool ok = true;
    while (inLeft > 0) {
        char *to = out.data() + written;
        std::size_t outLeft = out.size() - written;
        const std::size_t result = ::iconv(converter, &in, &inLeft, &to, &outLeft);
        written = out.size() - outLeft;
        if (result != static_cast<std::size_t>(-1))
            continue;
        if (errno == E2BIG) {
            out.resize(out.size() * 2);
            continue;
        }
        ok = false; // an invalid or cut sequence
        break;
    }
    ::iconv_close(converter);
    if (!ok)
        return std::nullopt;
    out.resize(written);
    return out;
}

struct ByteOrderMark {
    std::string_view bytes;
    const char *encoding;
};

// Longest first: the UTF-32 little-endian mark begins with the UTF-16 one.
constexpr ByteOrderMark kMarks[] = {
    {std::string_view("\xFF\xFE\x00\x00", 4), "UTF-32LE"},
    {std::string_view("\x00\x00\xFE\xFF", 4), "UTF-32BE"},
    {std::string_view("\xEF\xBB\xBF", 3), "UTF-8"},
    {std::string_view("\xFF\xFE", 2), "UTF-16LE"},
    {std::string_view("\xFE\xFF", 2), "UTF-16BE"},
};

// A mark repeated at the start (a file saved again by a tool that adds one)
// is text of no meaning; left there, it would become part of the first name.
std::string withoutLeadingMarks(std::string text)
{
    constexpr std::string_view kMark = "\xEF\xBB\xBF"; // U+FEFF in UTF-8
    std::size_t start = 0;
    while (std::string_view(text).substr(start, kMark.size()) == kMark)
        start += kMark.size();
    text.erase(0, start);
    return text;
}

// Why decoded text is not the text of a configuration file, or none: it
// holds a NUL or a control character that no text file has (tabs, line and
// page breaks aside), as every binary file does.
std::optional<std::string> notText(std::string_view text)
{
    std::size_t pos = 0;
    char32_t cp = 0;
    while (pos < text.size()) {
        nextUtf8CodePoint(text, pos, cp);
        if (cp == 0)
            return "it holds NUL bytes, so it is no configuration file (a UTF-16 file needs its byte-order mark).";
        const bool control = cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp < 0xA0);
        const bool lineOrSpace = (cp >= 0x09 && cp <= 0x0D) || cp == 0x85;
        if (control && !lineOrSpace)
            return formatText("it holds the control character U+%04X, which no text has, so it is no configuration "
                              "file.",
                              static_cast<unsigned>(cp));
    }
    return std::nullopt;
}

std::optional<std::string> checkedText(std::string text, std::string &error)
{
    if (std::optional<std::string> reason = notText(text)) {
        error = std::move(*reason);
        return std::nullopt;
    }
    return text;
}

} // namespace

std::optional<std::string> ConfigFileReader::decode(std::string_view bytes, std::string &error)
{
    for (const auto &mark : kMarks) {
        if (bytes.substr(0, mark.bytes.size()) != mark.bytes)
            continue;
        const std::string_view body = bytes.substr(mark.bytes.size());
        std::optional<std::string> text;
        if (std::string_view(mark.encoding) == "UTF-8") {
            if (isValidUtf8(body))
                text = std::string(body);
        } else {
            text = convertToUtf8(body, mark.encoding);
        }
        if (!text) {
            error = std::string("The file is marked as ") + mark.encoding + " text but is not valid " +
                    mark.encoding + ".";
            return std::nullopt;
        }
        return checkedText(withoutLeadingMarks(std::move(*text)), error);
    }
    return checkedText(isValidUtf8(bytes) ? std::string(bytes) : windows1252ToUtf8(bytes), error);
}

ConfigFileText ConfigFileReader::read(const std::filesystem::path &path, std::size_t maxBytes)
{
    ConfigFileText result;
    ReadFileResult file = readRegularFile(path, maxBytes);
    switch (file.status) {
    case ReadFileResult::Status::Ok:
        break;
    case ReadFileResult::Status::NotRegular:
        result.error = "It is not a regular file.";
        return result;
    case ReadFileResult::Status::TooLarge:
        result.error = formatText("It is larger than %u bytes, too large for a configuration file.", maxBytes);
        return result;
    case ReadFileResult::Status::Missing:
    case ReadFileResult::Status::Failed:
        result.error = file.error;
        return result;
    }

    std::optional<std::string> text = decode(file.contents, result.error);
    if (!text)
        return result;
    result.ok = true;
    result.text = std::move(*text);
    return result;
}

} // namespace vx
