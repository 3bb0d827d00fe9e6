#include "platform/AtomicSave.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace vx {

namespace {

std::string errnoText(const char *what)
{
    return std::string(what) + ": " + std::strerror(errno);
}

std::string tempSuffix()
{
    static thread_local std::mt19937_64 rng{std::random_device{}()};
    return ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(rng() % 1000000000ULL);
}

} // namespace

IoResult saveFileAtomically(const std::filesystem::path &path, std::string_view contents,
                            std::optional<std::filesystem::perms> mode)
{
    const std::filesystem::path temp = path.string() + tempSuffix();
    const mode_t createMode = mode ? static_cast<mode_t>(*mode) : 0666;
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, createMode);
    if (fd < 0)
        return {false, errnoText("Cannot create the file")};

    // `fail` while the file is open, `discard` once it is closed. The text is
    // taken first: the clean-up may change errno.
    auto discard = [&](const char *what) {
        IoResult result{false, errnoText(what)};
        ::unlink(temp.c_str());
        return result;
    };
    auto fail = [&](const char *what) {
        IoResult result = discard(what);
        ::close(fd);
        return result;
    };

    // The umask may have narrowed the mode; an explicit mode is what the caller asked for.
    if (mode && ::fchmod(fd, static_cast<mode_t>(*mode)) != 0)
        return fail("Cannot set the file's permissions");

    const char *data = contents.data();
    std::size_t left = contents.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, left);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return fail("Cannot write the file");
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    if (::fsync(fd) != 0)
        return fail("Cannot flush the file");
    if (::close(fd) != 0)
        return discard("Cannot close the file");
    if (::rename(temp.c_str(), path.c_str()) != 0)
        return discard("Cannot replace the file");
    return {true, {}};
}

} // namespace vx
