#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace vx {

struct ReadFileResult {
    enum class Status {
        Ok,
        Missing,    // nothing at the path
        NotRegular, // a folder, a pipe, a device: never read
        TooLarge,   // larger than the caller's bound
        Failed,     // any other system error
    };

    Status status = Status::Failed;
    std::string contents; // the whole file when Ok
    std::string error;    // a short text saying why, when not Ok

    bool ok() const { return status == Status::Ok; }
};

// Reads a whole file of at most `maxBytes` bytes. Only regular files are
// read (a link is followed to what it names), so a pipe at the path cannot
// stall the caller and a link to a device cannot feed it without end.
ReadFileResult readRegularFile(const std::filesystem::path &path, std::size_t maxBytes);

} // namespace vx
