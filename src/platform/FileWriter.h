#pragma once

#include "platform/AtomicSave.h"

#include <filesystem>
#include <optional>
#include <string_view>

namespace vx {

// Writes whole files. Stores take one by reference, so a test can hand them a
// writer that fails; the program's writer saves atomically.
class FileWriter {
public:
    virtual ~FileWriter() = default;
    virtual IoResult write(const std::filesystem::path &path, std::string_view contents,
                           std::optional<std::filesystem::perms> mode = std::nullopt) = 0;
};

class AtomicFileWriter final : public FileWriter {
public:
    IoResult write(const std::filesystem::path &path, std::string_view contents,
                   std::optional<std::filesystem::perms> mode = std::nullopt) override
    {
        return saveFileAtomically(path, contents, mode);
    }
};

} // namespace vx
