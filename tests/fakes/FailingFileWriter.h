#pragma once

#include "platform/FileWriter.h"

#include <filesystem>
#include <string>
#include <vector>

namespace vx::test {

// A writer whose writes fail (as a full disk would) while `failing` is set,
// and otherwise save atomically; it records every path asked for.
class FailingFileWriter final : public FileWriter {
public:
    IoResult write(const std::filesystem::path &path, std::string_view contents,
                   std::optional<std::filesystem::perms> mode = std::nullopt) override
    {
        attempts.push_back(path);
        if (failing)
            return {false, error};
        return saveFileAtomically(path, contents, mode);
    }

    bool failing = true;
    std::string error = "Cannot write the file: No space left on device";
    std::vector<std::filesystem::path> attempts;
};

} // namespace vx::test
