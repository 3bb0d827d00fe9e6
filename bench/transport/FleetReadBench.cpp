// Reading a fleet: fifty simulated servers served by one vantorelix-sim
// process (--count 50), each read once through the program's queues
// (ServerQueues::exchange), all at once from one thread per server, against
// one server read alone. Every reply ends with the server's silence, so a
// read costs about the same whether it is one of fifty or alone: the figure
// to watch is how close the fifty come to the one.
#include "SimProcess.h"
#include "transport/ServerQueues.h"

#include <benchmark/benchmark.h>

#include <chrono>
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

using vx::bench::SimProcess;

SimProcess &fleet()
{
    static SimProcess sim(kServers, kPassword);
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
