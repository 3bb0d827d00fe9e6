#include "transport/TrafficLog.h"

#include "base/TextUtils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>

namespace vx {

TrafficLog::TrafficLog(std::string host, std::int64_t port, bool switchedOn)
    : m_server("(" + host + ":" + std::to_string(port) + ")")
{
    const char *enabled = std::getenv("VantorelixLog");
    if (switchedOn || (enabled && std::string_view(enabled) == "1"))
        m_fd = openRegularFile("log.txt");
}

// Never created here, and only ever a plain file: a FIFO of that name would
// block the open (and every exchange) until someone reads it, a device could
// take the lines anywhere, and a link could point the lines at another file.
int TrafficLog::openRegularFile(const char *path)
{
    const int fd = ::open(path, O_WRONLY | O_APPEND | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return -1;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

TrafficLog::~TrafficLog()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

std::string TrafficLog::timestamp(std::chrono::system_clock::time_point when)
{
    const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
    std::tm utc{};
    ::gmtime_r(&seconds, &utc);
    char text[40];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S +0000", &utc);
    return text;
}

std::string TrafficLog::hideSecrets(std::string_view command)
{
    constexpr std::string_view kDvar = "rcon_password";
    for (std::size_t pos = 0; pos + kDvar.size() <= command.size(); ++pos) {
        if (caseInsensitiveCompare(command.substr(pos, kDvar.size()), kDvar) != 0)
            continue;
        const std::size_t end = pos + kDvar.size();
        const std::string_view rest = command.substr(end);
        if (rest.find_first_not_of(" \t\"") == std::string_view::npos)
            return std::string(command); // a query of the dvar sets nothing
        return std::string(command.substr(0, end)) + " ********";
    }
    return std::string(command);
}

void TrafficLog::write(const std::string &rest)
{
    // One write per line, so that exchanges running at once do not interleave
    // within a line.
    const std::string line = timestamp(std::chrono::system_clock::now()) + " " + m_server + rest + "\n";
    [[maybe_unused]] const ssize_t written = ::write(m_fd, line.data(), line.size());
}

void TrafficLog::logSend(int attempt, std::string_view command)
{
    if (isOpen())
        write(formatText(" Send(%d): %@", attempt, hideSecrets(command)));
}

void TrafficLog::logResult(int attempt, std::string_view resultText, std::uint32_t packets)
{
    if (isOpen())
        write(formatText("  Res(%d): %@ numPackets=%u", attempt, resultText, packets));
}

} // namespace vx
