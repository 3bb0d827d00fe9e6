#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace vx {

// "--exec CONFIG HOST PORT": reads CONFIG as the window's Load button reads
// a file, connects as the window connects and loads the settings with the
// window's loader (packed, in file order). Nothing is asked: a failure is
// told at the end and the load goes on. Prints one line per setting that was
// not set and then the sums; connection failures go to standard error.
// Returns the exit status: 0 when every setting was set, 5 when any was
// refused, failed or skipped, the exchange's result code when the server
// could not be reached, 64 when CONFIG cannot be read.
int execConfigFile(const std::filesystem::path &config, const std::string &host, std::int64_t port,
                   const std::string &password);

} // namespace vx
