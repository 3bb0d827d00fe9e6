/*
 * Moves a file out of the way by renaming it within its own folder, so that its bytes survive. The
 * time is read once, and numbered candidate names are built from it until one is free. The errno
 * of the rename then separates a file that has vanished from one that could not be moved.
 */
#include "platform/KeepFileAside.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace vx {

std::string unreadableFileName(const std::filesystem::path &file, std::time_t when, int attempt)
{
    // "20261218-180502", local time: sorts by date and needs no quoting.
    std::tm local{};
    ::localtime_r(&when, &local);
    char date[32] = {};
    std::strftime(date, sizeof date, "%Y%m%d-%H%M%S", &local);
    std::string name = file.filename().string() + ".unreadable-" + date;
    return attempt == 1 ? name : name + "-" + std::to_string(attempt);
}

KeepAsideResult keepUnreadableFileAside(const std::filesystem::path &file)
{
    const std::time_t now = std::time(nullptr);
    std::error_code ec;
    for (int attempt = 1; attempt <= kMaxKeepAsideAttempts; ++attempt) {
        const std::string name = unreadableFileName(file, now, attempt);
        const std::filesystem::path aside = file.parent_path() / name;
        // This looks at the link itself, so a dangling link also counts as taken; rename would
        // silently replace whatever holds the name.
        if (std::filesystem::symlink_status(aside, ec).type() != std::filesystem::file_type::not_found)
            continue;
        if (::rename(file.c_str(), aside.c_str()) == 0)
            return {KeepAsideResult::Status::Kept, name, {}};
        if (errno == ENOENT) // gone meanwhile: nothing left to keep
            return {KeepAsideResult::Status::Gone, {}, {}};
        return {KeepAsideResult::Status::Failed, {}, std::string("Cannot keep the unreadable file: ") + std::strerror(errno)};
    }
    return {KeepAsideResult::Status::Failed, {}, "Cannot keep the unreadable file: too many kept already"};
}

} // namespace vx
