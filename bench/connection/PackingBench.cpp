// The share of the server's request slots that the Maps timer takes while a
// long run of sets goes out, side by side: argument 0 sends one command per
// request, 1 packs them. The sets run on a worker thread through
// CoDServer::setDvars; the timer's reading (four dvars) goes every 5 s from
// another thread through sendCommands, as the Maps tab's timer does. Both go
// through the one queue of exchanges per server, with the simulator's 500 ms
// spacing on. Argument 1 is the number of sets.
#include "SimThread.h"
#include "connection/CoDServer.h"
#include "fakes/FakeAlerts.h"
#include "fakes/ManualScheduler.h"
#include "fakes/MemoryPreferences.h"
#include "transport/ExchangeQueue.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char *kPassword = "benchsecret";

void BM_MapsTimerShareDuringSets(benchmark::State &bench)
{
    const bool packing = bench.range(0) != 0;
    const int kSettings = static_cast<int>(bench.range(1));
    vx::SimState state = vx::SimState::makeDefault(kPassword);
    state.addExtraDvars(kSettings);
    vx::SimThread sim(vx::SimConfig{}, std::move(state));
    vx::test::FakeAlerts alerts;
    vx::test::ManualScheduler scheduler;
    vx::test::MemoryPreferences preferences;
    vx::CoDServer server(alerts, scheduler, vx::serverExchange());
    server.keepUnknownDvarChoicesIn(preferences);
    preferences.setBool(vx::CoDServer::kPackCommandsKey, packing);
    server.connectToHost("127.0.0.1", std::to_string(sim.port()), kPassword);
    if (!server.isConnected()) {
        bench.SkipWithError("could not connect to the simulator");
        return;
    }
    std::vector<std::pair<std::string, std::string>> sets;
    for (int i = 1; i <= kSettings; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "sim_extra_%05d", i);
        sets.emplace_back(name, "a value of about this length " + std::to_string(i));
    }
    const std::vector<std::string> reading{"g_gametype", "mapname", "sv_mapRotation", "sv_mapRotationCurrent"};

    double seconds = 0, requests = 0, timerRequests = 0, refused = 0;
    for (auto _ : bench) {
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
        const std::size_t before = sim.server().transcriptLines().size();
        std::atomic<bool> done{false};
        std::atomic<int> readings{0};
        std::thread timer([&] {
            while (!done) {
                for (int i = 0; i < 50 && !done; ++i)
                    std::this_thread::sleep_for(std::chrono::milliseconds(100));
                if (!done) {
                    server.sendCommands(reading);
                    ++readings;
                }
            }
        });
        const auto start = Clock::now();
        const auto replies = server.setDvars(sets);
        seconds = std::chrono::duration<double>(Clock::now() - start).count();
        done = true;
        timer.join();
        refused = 0;
        for (const auto &reply : replies)
            refused += reply.ok() ? 0 : 1;
        requests = double(sim.server().transcriptLines().size() - before);
        timerRequests = double(readings) * (packing ? 1 : double(reading.size()));
    }
    bench.counters["sets"] = kSettings;
    bench.counters["seconds"] = seconds;
    bench.counters["requests"] = requests;
    bench.counters["timer_requests"] = timerRequests;
    bench.counters["timer_share_pct"] = requests > 0 ? timerRequests / requests * 100 : 0;
    bench.counters["not_set"] = refused;
    bench.counters["dropped"] = double(sim.server().droppedRequests().size());
}
BENCHMARK(BM_MapsTimerShareDuringSets)
    ->Args({0, 60})
    ->Args({1, 60})
    ->Args({1, 1500})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace

BENCHMARK_MAIN();
