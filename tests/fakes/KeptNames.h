#pragma once

#include "platform/KeepFileAside.h"
#include "fakes/FileText.h"

#include <ctime>
#include <filesystem>

namespace vx::test {

// Fills every name an unreadable `file` could be kept under during the next
// `seconds`, so keeping it aside fails whatever the account may rename.
inline void takeEveryKeptName(const std::filesystem::path &file, int seconds = 10)
{
    const std::time_t now = std::time(nullptr);
    for (int s = 0; s < seconds; ++s)
        for (int attempt = 1; attempt <= kMaxKeepAsideAttempts; ++attempt)
            writeFileText(file.parent_path() / unreadableFileName(file, now + s, attempt), "taken");
}

} // namespace vx::test
