// Reading a fleet: fifty simulated servers served by one vantorelix-sim
// process (--count 50), each read once through the program's queues
// (ServerQueues::exchange), all at once from one thread per server, against
// one server read alone. Every reply ends with the server's silence, so a
// read costs about the same whether it is one of fifty or alone: the figure
// to watch is how close the fifty come to the one.
#include "transport/ServerQueues.h"

#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr const char *kPassword = "benchpw";
constexpr int kServers = 50;
// What one read of the overview asks in one request.
constexpr const char *kRead = "sv_hostname;mapname;g_gametype;sv_maxclients;teamstatus";
// Each simulated server keeps the engine's 500 ms spacing: reads of one
// server in successive iterations are kept further apart than that.
constexpr auto kPause = std::chrono::milliseconds(600);

// The simulator of this build serving `count` ports, stopped by the destructor.
class SimProcess final {
public:
    explicit SimProcess(int count)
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
            ::execl(program.c_str(), program.c_str(), "--port", "0", "--password", kPassword, "--count",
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

SimProcess &fleet()
{
    static SimProcess sim(kServers);
    return sim;
}

bool started(benchmark::State &state)
{
    if (fleet().ports().size() == static_cast<std::size_t>(kServers))
        return true;
    state.SkipWithError("vantorelix-sim is not built or did not start");
    return false;
}

// From the first request to the last reply, with the servers named by host
// name as an administrator may type them.
void readServers(benchmark::State &state, std::size_t count)
{
    if (!started(state))
        return;
    vx::ServerQueues queues;
    const vx::RConExchange exchange = queues.exchange();
    const std::vector<std::uint16_t> ports(fleet().ports().begin(), fleet().ports().begin() + count);
    std::size_t failures = 0;
    for (auto _ : state) {
        std::vector<vx::RConReply> replies(count);
        const auto start = std::chrono::steady_clock::now();
        if (count == 1) {
            replies[0] = exchange("localhost", ports[0], kPassword, kRead, vx::ResendClass::Read);
        } else {
            std::vector<std::thread> readers;
            readers.reserve(count);
            for (std::size_t k = 0; k < count; ++k)
                readers.emplace_back([&, k] {
                    replies[k] = exchange("localhost", ports[k], kPassword, kRead, vx::ResendClass::Read);
                });
            for (auto &reader : readers)
                reader.join();
        }
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        for (const auto &reply : replies)
            failures += reply.ok() && reply.text.find("num score ping") != std::string::npos ? 0 : 1;
        state.SetIterationTime(elapsed.count());
        std::this_thread::sleep_for(kPause);
    }
    state.counters["servers"] = benchmark::Counter(static_cast<double>(count));
    state.counters["failed_reads"] = benchmark::Counter(static_cast<double>(failures));
    state.counters["queues"] = benchmark::Counter(static_cast<double>(queues.size()));
}

void BM_ReadOneServer(benchmark::State &state) { readServers(state, 1); }
BENCHMARK(BM_ReadOneServer)->UseManualTime()->Iterations(1)->Repetitions(10)->Unit(benchmark::kMillisecond);

void BM_ReadFiftyServersAtOnce(benchmark::State &state) { readServers(state, kServers); }
BENCHMARK(BM_ReadFiftyServersAtOnce)->UseManualTime()->Iterations(1)->Repetitions(10)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
