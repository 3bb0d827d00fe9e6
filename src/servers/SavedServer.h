#pragma once

#include <map>
#include <optional>
#include <string>

namespace vx {

// One saved server. The password is held in plain text in memory only; an
// entry whose stored password could not be read back has none.
struct SavedServer {
    std::string host;
    std::string port;
    std::optional<std::string> password;

    bool operator==(const SavedServer &) const = default;
};

// Saved servers by the label the administrator gave them.
using SavedServerList = std::map<std::string, SavedServer>;

} // namespace vx
