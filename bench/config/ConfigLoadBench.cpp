// Loading a configuration file into the simulated server over loopback, with
// the engine's 500 ms request spacing on: how long each setting takes against
// that floor, and whether the server dropped any request. A second run adds a
// player-list refresh ("teamstatus") from the main thread every few seconds,
// as the Players tab's timer does while a load runs. Both go through the one
// queue of exchanges per server, as in the program.
#include "SimThread.h"
#include "config/ConfigLoadView.h"
#include "config/ConfigLoader.h"
#include "connection/CoDServer.h"
#include "fakes/FakeAlerts.h"
#include "fakes/ManualScheduler.h"
#include "transport/ExchangeQueue.h"
#include "transport/RCon.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char *kPassword = "benchsecret";
constexpr int kSettings = 10;

// Dvars the simulator knows, each with a value within its domain.
std::string knownConfigText(int round)
{
    static const char *const dvars[] = {"sv_maxPing",      "sv_minPing",        "sv_maxRate",  "sv_timeout",
                                        "sv_fps",          "sv_connectTimeout", "sv_zombietime", "sv_reconnectlimit",
                                        "sv_floodProtect", "g_inactivity"};
    std::string text = "// benchmark\n";
    for (int i = 0; i < kSettings; ++i)
        text += std::string(dvars[i % 10]) + " \"" + std::to_string(10 + round + i) + "\"\n";
    return text;
}

void runLoads(benchmark::State &bench, bool refreshPlayers)
{
    vx::SimThread sim(vx::SimConfig{}, vx::SimState::makeDefault(kPassword));
    vx::test::FakeAlerts alerts;
    vx::test::ManualScheduler scheduler;
    vx::CoDServer server(alerts, scheduler, vx::serverExchange());
    server.connectToHost("127.0.0.1", std::to_string(sim.port()), kPassword);
    if (!server.isConnected()) {
        bench.SkipWithError("could not connect to the simulator");
        return;
    }
    const std::size_t before = sim.server().transcriptLines().size();

    vx::NoConfigLoadWindow view;
    std::thread worker;
    std::mutex lock;
    std::condition_variable done;
    bool finished = false;
    vx::ConfigLoader loader(server, scheduler, alerts, view, [&](std::function<void()> job) {
        if (worker.joinable())
            worker.join();
        worker = std::thread(std::move(job));
    });
    std::size_t failed = 0;
    loader.setCompletionHook([&](const vx::ConfigLoadResult &result) {
        std::lock_guard guard(lock);
        failed += result.failed + result.refused + result.skipped;
        finished = true;
        done.notify_all();
    });

    std::atomic<bool> stop{false};
    std::thread refresher;
    if (refreshPlayers)
        refresher = std::thread([&] {
            while (!stop) {
                server.sendCommand("teamstatus");
                for (int i = 0; i < 50 && !stop; ++i)
                    std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        });

    double seconds = 0;
    int settings = 0;
    int round = 0;
    for (auto _ : bench) {
        finished = false;
        const auto start = Clock::now();
        loader.startLoad(knownConfigText(round++));
        std::unique_lock guard(lock);
        done.wait(guard, [&] { return finished; });
        seconds += std::chrono::duration<double>(Clock::now() - start).count();
        settings += kSettings;
        bench.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count() / kSettings);
    }
    stop = true;
    if (refresher.joinable())
        refresher.join();
    if (worker.joinable())
        worker.join();

    const double perSetting = seconds / settings * 1000;
    bench.counters["ms_per_setting"] = perSetting;
    bench.counters["over_floor_pct"] = (perSetting / 500.0 - 1) * 100;
    bench.counters["dropped"] = double(sim.server().droppedRequests().size());
    bench.counters["failed_settings"] = double(failed);
    bench.counters["requests"] = double(sim.server().transcriptLines().size() - before);
}

void BM_LoadSettingsRateLimited(benchmark::State &bench) { runLoads(bench, false); }
void BM_LoadSettingsWithPlayerRefresh(benchmark::State &bench) { runLoads(bench, true); }

BENCHMARK(BM_LoadSettingsRateLimited)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LoadSettingsWithPlayerRefresh)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
