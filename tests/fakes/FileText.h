#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace vx::test {

// The whole file as bytes; empty when it cannot be read.
inline std::string readFileText(const std::filesystem::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Writes the bytes, creating missing parent folders.
inline void writeFileText(const std::filesystem::path &path, const std::string &text)
{
    if (path.has_parent_path())
        std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

} // namespace vx::test
