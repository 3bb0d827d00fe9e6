#pragma once

// A vantorelix-sim process of this build serving several ports on loopback,
// for benchmarks whose figures should not count the simulator's own threads
// and memory.
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <string>
#include <vector>

namespace vx::bench {

// The simulator of this build serving `count` ports, stopped by the destructor.
class SimProcess final {
public:
    SimProcess(int count, const std::string &password)
    {
        const std::string program = VANTORELIX_BINARY_DIR "/tools/sim/vantorelix-sim";
        if (::access(program.c_str(), X_OK) != 0 || ::pipe(m_out) != 0)
            return;
        const std::string countText = std::to_string(count);
        m_pid = ::fork();
        if (m_pid == 0) {
            ::dup2(m_out[1], STDOUT_FILENO);
            ::close(m_out[0]);
            ::close(m_out[1]);
            ::execl(program.c_str(), program.c_str(), "--port", "0", "--password", password.c_str(), "--count",
                    countText.c_str(), static_cast<char *>(nullptr));
            ::_exit(127);
        }
        ::close(m_out[1]);
        for (int k = 0; k < count; ++k) {
            std::string line;
            char c = 0;
            while (::read(m_out[0], &c, 1) == 1 && c != '\n')
                line += c;
            const std::size_t colon = line.rfind(':');
            if (line.rfind("listening 127.0.0.1:", 0) != 0 || colon == std::string::npos)
                return;
            m_ports.push_back(static_cast<std::uint16_t>(std::stoi(line.substr(colon + 1))));
        }
    }
    ~SimProcess()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
            ::close(m_out[0]);
        }
    }
    SimProcess(const SimProcess &) = delete;
    SimProcess &operator=(const SimProcess &) = delete;

    const std::vector<std::uint16_t> &ports() const { return m_ports; }

private:
    int m_out[2] = {-1, -1};
    pid_t m_pid = -1;
    std::vector<std::uint16_t> m_ports;
};

} // namespace vx::bench
