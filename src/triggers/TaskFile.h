#pragma once

#include "triggers/Task.h"

#include <filesystem>
#include <string>
#include <vector>

namespace vx {

// One server's tasks in a JSON file of the data folder:
// {"version": 1, "tasks": [{"name": …, "enabled": …, "when": …, …}]}.
class TaskFile final {
public:
    static constexpr int kVersion = 1;
    static constexpr std::size_t kMaxFileBytes = 4 * 1024 * 1024;

    struct ReadResult {
        enum class Status { Missing, Unreadable, Read };
        Status status = Status::Missing;
        std::vector<Task> tasks;
        std::string error; // why the file could not be read
    };

    static ReadResult read(const std::filesystem::path &path);
    // The whole file; parse(text(tasks)) gives the tasks back exactly.
    static std::string text(const std::vector<Task> &tasks);
    static ReadResult parse(const std::string &text);

    // The file's name for a server known by `identity` ("192.0.2.1:28960"):
    // every character but letters, digits, '.' and '-' written as "_XX", so no
    // text from outside names another folder or file, and two identities
    // never share a name. A very long identity ends in a hash of the rest.
    static std::string fileName(const std::string &identity);
};

} // namespace vx
