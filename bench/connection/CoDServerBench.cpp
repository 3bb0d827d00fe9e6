// Connection figures: the connect handshake against a server of 5,000 extra
// dvars, parsed from a captured dump and over loopback UDP.
#include "SimConsole.h"
#include "SimOutput.h"
#include "SimThread.h"
#include "connection/CoDServer.h"
#include "base/TextUtils.h"
#include "fakes/FakeAlerts.h"
#include "fakes/ManualScheduler.h"
#include "transport/DatagramPacket.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

namespace {

constexpr const char *kPassword = "benchsecret";
constexpr int kExtraDvars = 5000;

vx::SimState serverState()
{
    vx::SimState state = vx::SimState::makeDefault(kPassword);
    state.addExtraDvars(kExtraDvars);
    return state;
}

// The reply text as the exchange delivers it: the pieces joined, colour codes kept.
std::string replyText(vx::SimState &state, const std::string &command)
{
    vx::SimOutput out;
    vx::SimConsole(state).execute(command, out);
    std::string text;
    for (const auto &piece : out.finish())
        text += piece;
    return text;
}

// Receive side excluded: the dump's lines into the cache, the required-dvar
// check, the flags and the tab choice.
void BM_HandshakeParse5000(benchmark::State &bench)
{
    vx::SimState state = serverState();
    const std::string dump = replyText(state, "dvardump");
    vx::test::FakeAlerts alerts;
    vx::test::ManualScheduler scheduler;
    vx::CoDServer server(alerts, scheduler, [&](const std::string &, std::int64_t, const std::string &,
                                                const std::string &command, vx::ResendClass) {
        return vx::RConReply{vx::RConResultSuccess, command == "dvardump" ? dump : replyText(state, command)};
    });
    for (auto _ : bench) {
        server.connectToHost("127.0.0.1", "28960", kPassword);
        benchmark::DoNotOptimize(server.isConnected());
    }
    if (!alerts.shown.empty() || server.dvarList().size() < kExtraDvars)
        bench.SkipWithError("the handshake did not succeed");
    bench.counters["dump_bytes"] = static_cast<double>(dump.size());
    bench.counters["dvars"] = static_cast<double>(server.dvarList().size());
}
BENCHMARK(BM_HandshakeParse5000)->Unit(benchmark::kMillisecond);

// The whole handshake over loopback against the simulator, rate limit on.
// CPU is this thread's (receive and parse); every exchange ends with one
// silence window, so what the handshake adds is the wall time beyond them.
void BM_HandshakeUdp5000(benchmark::State &bench)
{
    vx::SimThread sim(vx::SimConfig{}, serverState());
    if (!sim.ok()) {
        bench.SkipWithError(sim.error().c_str());
        return;
    }
    vx::test::FakeAlerts alerts;
    vx::test::ManualScheduler scheduler;
    vx::CoDServer server(alerts, scheduler);
    const auto silence = vx::DatagramPacket::timeout(1);
    std::size_t served = 0;
    sim.server().inspect([&](const vx::SimState &state) { served = state.dvars().size(); });
    double beyondMs = 0;
    std::size_t exchanges = 0;
    std::size_t received = 0;
    for (auto _ : bench) {
        const std::size_t before = sim.server().transcriptLines().size();
        const auto start = std::chrono::steady_clock::now();
        server.connectToHost("127.0.0.1", std::to_string(sim.port()), kPassword);
        const auto wall = std::chrono::steady_clock::now() - start;
        const std::size_t sent = sim.server().transcriptLines().size() - before;
        exchanges += sent;
        received += server.dvarList().size();
        beyondMs += std::chrono::duration<double, std::milli>(wall - silence * static_cast<long>(sent)).count();
    }
    if (!alerts.shown.empty() || !server.isConnected())
        bench.SkipWithError("the handshake did not succeed");
    const auto iterations = static_cast<double>(bench.iterations());
    bench.counters["exchanges"] = static_cast<double>(exchanges) / iterations;
    bench.counters["beyond_silence_ms"] = beyondMs / iterations;
    // Fewer received than served: reply datagrams were lost on the way in.
    bench.counters["dvars_served"] = static_cast<double>(served);
    bench.counters["dvars_received"] = static_cast<double>(received) / iterations;
}
BENCHMARK(BM_HandshakeUdp5000)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

BENCHMARK_MAIN();
