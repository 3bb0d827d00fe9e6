#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vx {

// The text of a configuration file, or why it could not be had.
struct ConfigFileText {
    bool ok = false;
    std::string text;  // UTF-8, without a byte-order mark
    std::string error; // when !ok, for the administrator

    explicit operator bool() const { return ok; }
};

// Reads configuration files chosen by the administrator. Only a regular file
// is read, and only up to a size far beyond any real configuration, so a
// device, a pipe or a huge file picked by mistake cannot hang or flood the
// window.
class ConfigFileReader final {
public:
    static constexpr std::size_t kMaxBytes = 4 * 1024 * 1024;

    static ConfigFileText read(const std::filesystem::path &path, std::size_t maxBytes = kMaxBytes);

    // A byte-order mark decides the encoding (UTF-8, UTF-16 or UTF-32, either
    // byte order). Without one the text is UTF-8 if it is valid UTF-8, and
    // otherwise Windows-1252, as the servers' own configuration files are
    // written. Every mark at the start is dropped. None, with the reason,
    // when the marked encoding does not hold or the text is no text (a NUL,
    // a control character): the file is binary, not a configuration.
    static std::optional<std::string> decode(std::string_view bytes, std::string &error);
};

} // namespace vx
