#include "platform/AtomicSave.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace vx {

namespace {

std::string errnoText(const char *what)
{
    return std::string(what) + ": " + std::strerror(errno);
}

constexpr std::string_view kTempMark = ".tmp-";
// Far longer than any save takes.
constexpr std::chrono::seconds kStaleTempAge{10 * 60};

std::string tempSuffix()
{
    static thread_local std::mt19937_64 rng{std::random_device{}()};
    return std::string(kTempMark) + std::to_string(::getpid()) + "-" + std::to_string(rng() % 1000000000ULL);
}

bool allDigits(std::string_view text, std::size_t maxLength)
{
    if (text.empty() || text.size() > maxLength)
        return false;
    for (const char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// The process id in `name` when it is exactly "<target>.tmp-<pid>-<number>",
// the name tempSuffix() gives.
std::optional<pid_t> tempFileOwner(std::string_view name, std::string_view target)
{
    if (name.size() <= target.size() + kTempMark.size() || name.substr(0, target.size()) != target ||
        name.substr(target.size(), kTempMark.size()) != kTempMark)
        return std::nullopt;
    const std::string_view rest = name.substr(target.size() + kTempMark.size());
    const auto dash = rest.find('-');
    if (dash == std::string_view::npos || !allDigits(rest.substr(0, dash), 9) || !allDigits(rest.substr(dash + 1), 9))
        return std::nullopt;
    return static_cast<pid_t>(std::stol(std::string(rest.substr(0, dash))));
}

} // namespace

void removeStaleTemporaryFiles(const std::filesystem::path &path, std::chrono::seconds maxAge)
{
    const std::string target = path.filename().string();
    std::error_code ec;
    std::filesystem::directory_iterator entries(path.parent_path().empty() ? "." : path.parent_path(), ec);
    if (ec)
        return;
    const auto now = std::chrono::system_clock::now();
    for (; entries != std::filesystem::directory_iterator(); entries.increment(ec)) {
        const auto &entry = *entries;
        const auto owner = tempFileOwner(entry.path().filename().string(), target);
        if (!owner)
            continue;
        // Only plain files; a link or folder of that name is not ours.
        struct stat info {};
        if (::lstat(entry.path().c_str(), &info) != 0 || !S_ISREG(info.st_mode))
            continue;
        // A save in progress (in this process or another) is young and its
        // writer alive; a writer that died mid-save leaves its file for good.
        // A process id can be reused, so age alone also says stale.
        const bool ownerGone = *owner > 0 && ::kill(*owner, 0) != 0 && errno == ESRCH;
        const auto modified = std::chrono::system_clock::from_time_t(info.st_mtime);
        if (ownerGone || now - modified > maxAge)
            ::unlink(entry.path().c_str());
    }
}

IoResult saveFileAtomically(const std::filesystem::path &path, std::string_view contents,
                            std::optional<std::filesystem::perms> mode)
{
    removeStaleTemporaryFiles(path, kStaleTempAge);
    const std::filesystem::path temp = path.string() + tempSuffix();
    // What the console writes is the administrator's alone unless asked
    // otherwise: exports and lists hold players' addresses.
    const mode_t createMode = mode ? static_cast<mode_t>(*mode) : 0600;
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
