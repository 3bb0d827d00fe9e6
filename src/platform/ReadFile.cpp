/*
 * Loads a whole regular file into memory under a byte limit and turns each failure into a status
 * with a short text. The path is checked by name, opened, then checked again through the
 * descriptor, because the name may lead to another file by then. The buffer starts at the reported
 * size, grows whenever it is full and is cut to the bytes really read.
 */
#include "platform/ReadFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vx {

namespace {

using Status = ReadFileResult::Status;

ReadFileResult failure(Status status, std::string error) { return {status, {}, std::move(error)}; }

ReadFileResult systemFailure(int error)
{
    // ENOTDIR means that a parent in the path is not a folder, so nothing can exist there either.
    return failure(error == ENOENT || error == ENOTDIR ? Status::Missing : Status::Failed, std::strerror(error));
}

// Closes the descriptor on every return path; copying is deleted because two owners would close
// the same number twice.
class FileDescriptor {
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

} // namespace

ReadFileResult readRegularFile(const std::filesystem::path &path, std::size_t maxBytes)
{
    // Looked at before opening as well: opening some devices has effects of its own.
    struct stat before {};
    if (::stat(path.c_str(), &before) != 0)
        return systemFailure(errno);
    if (!S_ISREG(before.st_mode))
        return failure(Status::NotRegular, "not a regular file");

    // Not blocking: the path may have become a pipe since it was looked at.
    const FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (fd.get() < 0)
        return systemFailure(errno);
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0)
        return systemFailure(errno);
    if (!S_ISREG(info.st_mode))
        return failure(Status::NotRegular, "not a regular file");
    if (info.st_size < 0 || static_cast<unsigned long long>(info.st_size) > maxBytes)
        return failure(Status::TooLarge, "larger than " + std::to_string(maxBytes) + " bytes");

    // The size is only a hint: the file may grow while it is read.
    ReadFileResult result{Status::Ok, {}, {}};
    result.contents.resize(static_cast<std::size_t>(info.st_size));
    std::size_t filled = 0;
    for (;;) {
        // A full buffer does not prove the end of the file, only a read of 0 does. A 10-byte file
        // fills the buffer, which grows to 4106, and the next read returns 0.
        if (filled == result.contents.size()) {
            if (filled > maxBytes)
                return failure(Status::TooLarge, "larger than " + std::to_string(maxBytes) + " bytes");
            result.contents.resize(filled + 4096);
        }
        const ssize_t got = ::read(fd.get(), result.contents.data() + filled, result.contents.size() - filled);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return systemFailure(errno);
        }
        if (got == 0)
            break;
        filled += static_cast<std::size_t>(got);
    }
    // The last bytes may have passed the limit inside the spare 4096, which the check in the loop
    // does not see.
    if (filled > maxBytes)
        return failure(Status::TooLarge, "larger than " + std::to_string(maxBytes) + " bytes");
    result.contents.resize(filled);
    return result;
}

} // namespace vx
