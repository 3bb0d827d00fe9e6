#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vx {

struct IoResult {
    bool ok = false;
    std::string error; // the system's text when !ok

    explicit operator bool() const { return ok; }
};

// The one way the program writes a file: a temporary file in the same folder,
// flushed to disk, then renamed over the old one, so a failed write leaves the
// old file as it was. The file is made for its owner alone (0600), or with
// `mode` when given, which is set before the rename whatever the umask.
IoResult saveFileAtomically(const std::filesystem::path &path, std::string_view contents,
                            std::optional<std::filesystem::perms> mode = std::nullopt);

// Removes the temporary files that earlier saves of `path` left behind when
// their process ended mid-save: only names of the form the save gives its
// temporary files, and only those whose process is gone or that are older
// than `maxAge`, so a save running at the same time keeps its file. Every
// save calls it first.
void removeStaleTemporaryFiles(const std::filesystem::path &path, std::chrono::seconds maxAge);

} // namespace vx
