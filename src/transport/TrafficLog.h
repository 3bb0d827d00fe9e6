#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace vx {

// The optional traffic log of one exchange: "log.txt" in the working
// directory, appended to only when it already exists and the environment
// variable VantorelixLog is exactly "1" or the caller switches it on, and
// only when it is a regular file. The password is never written.
class TrafficLog final {
public:
    TrafficLog(std::string host, std::int64_t port, bool switchedOn = false);
    ~TrafficLog();
    TrafficLog(const TrafficLog &) = delete;
    TrafficLog &operator=(const TrafficLog &) = delete;

    bool isOpen() const { return m_fd >= 0; }
    void logSend(int attempt, std::string_view command);
    void logResult(int attempt, std::string_view resultText, std::uint32_t packets);

    // "2024-06-01 12:00:00 +0000", always in UTC.
    static std::string timestamp(std::chrono::system_clock::time_point when);
    // A command that sets the rcon password keeps only its dvar name.
    static std::string hideSecrets(std::string_view command);

private:
    static int openRegularFile(const char *path);
    void write(const std::string &rest);

    int m_fd = -1;
    std::string m_server; // "(host:port)"
};

} // namespace vx
