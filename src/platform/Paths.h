#pragma once

#include <filesystem>
#include <string>

namespace vx {

// Where the program keeps and finds its files.
class Paths {
public:
    virtual ~Paths() = default;

    // The per-user data folder ("Vantorelix Console" in the application
    // support folder), created with its parents on first use. A failure to
    // create it is ignored: the file operations that follow report their own.
    virtual std::filesystem::path dataFolder() = 0;
    // The shipped data files of the installed or built program.
    virtual std::filesystem::path resourcesFolder() const = 0;
    virtual std::string loginName() const = 0;
};

} // namespace vx
