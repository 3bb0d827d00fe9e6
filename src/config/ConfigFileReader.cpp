#include "config/ConfigFileReader.h"

#include "base/TextUtils.h"
#include "base/Windows1252.h"

#include <cerrno>
#include <fcntl.h>
#include <iconv.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace vx {

namespace {

std::string systemReason(int error) { return std::system_category().message(error); }

class FileDescriptor final {
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor &) = delete;
    FileDescriptor &operator=(const FileDescriptor &) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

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
    // Non-blocking: opening a FIFO must not wait for a writer.
    const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (file.get() < 0) {
        result.error = systemReason(errno);
        return result;
    }
    struct stat info {};
    if (::fstat(file.get(), &info) != 0) {
        result.error = systemReason(errno);
        return result;
    }
    if (!S_ISREG(info.st_mode)) {
        result.error = "It is not a regular file.";
        return result;
    }
    if (static_cast<unsigned long long>(info.st_size) > maxBytes) {
        result.error = formatText("It is larger than %u bytes, too large for a configuration file.", maxBytes);
        return result;
    }

    std::string bytes(static_cast<std::size_t>(info.st_size), '\0');
    std::size_t have = 0;
    // The file may grow while it is read; the bound holds all the same.
    for (;;) {
        if (have == bytes.size()) {
            if (bytes.size() > maxBytes) {
                result.error = formatText("It is larger than %u bytes, too large for a configuration file.",
                                          maxBytes);
                return result;
            }
            bytes.resize(std::min(maxBytes + 1, std::max<std::size_t>(bytes.size() * 2, 4096)));
        }
        const ssize_t got = ::read(file.get(), bytes.data() + have, bytes.size() - have);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            result.error = systemReason(errno);
            return result;
        }
        if (got == 0)
            break;
        have += static_cast<std::size_t>(got);
    }
    bytes.resize(have);

    std::optional<std::string> text = decode(bytes, result.error);
    if (!text)
        return result;
    result.ok = true;
    result.text = std::move(*text);
    return result;
}

} // namespace vx
