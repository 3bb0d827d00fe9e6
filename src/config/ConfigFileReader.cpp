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
        if (!text)
            error = std::string("The file is marked as ") + mark.encoding + " text but is not valid " +
                    mark.encoding + ".";
        return text;
    }
    if (isValidUtf8(bytes))
        return std::string(bytes);
    return windows1252ToUtf8(bytes);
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
