#pragma once

#include <ctime>
#include <filesystem>
#include <string>

namespace vx {

struct KeepAsideResult {
    enum class Status {
        Kept,   // renamed; `keptName` is the new name
        Gone,   // nothing at the path any more: nothing to keep
        Failed, // the file is still where it was; `error` says why
    };
    Status status = Status::Failed;
    std::string keptName; // the file name in the same folder, when Kept
    std::string error;

    bool ok() const { return status != Status::Failed; }
};

// Renames a file the program could not read before it is written over, so
// the administrator's bytes survive: "<name>.unreadable-YYYYMMDD-HHMMSS" in
// the same folder (local time), then "-2", "-3"... when that name is taken.
// Never replaces an existing file.
KeepAsideResult keepUnreadableFileAside(const std::filesystem::path &file);

// The name the file would be kept under at `when` on the `attempt`th try (1 first).
std::string unreadableFileName(const std::filesystem::path &file, std::time_t when, int attempt);
inline constexpr int kMaxKeepAsideAttempts = 99;

} // namespace vx
