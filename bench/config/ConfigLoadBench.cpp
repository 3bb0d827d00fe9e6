// Loading a configuration file into the simulated server over loopback, with
// the engine's 500 ms request spacing on, packed (as many settings in one
// request as fit) and one setting per request (the packing preference off)
// side by side: how many requests and how long a load of 30, 300 and 3,000
// settings takes, and whether the server dropped any request. A second pair
// runs the Maps and Players timers at 5 s during a 300-setting load and
// counts the share of request slots they take. Everything goes through the
// one queue of exchanges per server, as in the program.
#include "SimThread.h"
#include "config/ConfigLoadView.h"
#include "config/ConfigLoader.h"
#include "connection/CoDServer.h"
#include "fakes/FakeAlerts.h"
#include "fakes/ManualScheduler.h"
#include "fakes/MemoryPreferences.h"
#include "transport/ExchangeQueue.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char *kPassword = "benchsecret";
// A load of one setting per request takes half a second a setting: the
// 3,000-setting one (25 min) runs only when asked for.
constexpr const char *kLongRunsVariable = "VANTORELIX_BENCH_LONG";

// "sim_extra_00001 "round 1 value 1"": text dvars the simulator knows, each
// line about as long as a real configuration's.
std::string configText(int settings, int round)
{
    std::string text = "// benchmark\n";
    for (int i = 1; i <= settings; ++i) {
        char line[64];
        std::snprintf(line, sizeof line, "sim_extra_%05d \"round %d value %d\"\n", i, round, i);
        text += line;
    }
    return text;
}

// The transcript notes dropped and refused requests on lines of their own.
bool isNote(const std::string &line) { return line.rfind('#', 0) == 0; }
bool isTimerRequest(const std::string &line) { return !isNote(line) && line.find("setadmindvar") == std::string::npos; }

// One connection to a fresh simulator that knows `settings` extra dvars.
class LoadBench {
public:
    LoadBench(int settings, bool packed)
        : m_sim(vx::SimConfig{}, [&] {
              vx::SimState state = vx::SimState::makeDefault(kPassword);
              state.addExtraDvars(settings);
              return state;
          }())
    {
        m_preferences.setBool(vx::CoDServer::kPackCommandsKey, packed);
        m_server.usePreferences(m_preferences);
        m_server.connectToHost("127.0.0.1", std::to_string(m_sim.port()), kPassword);
        m_loader.setCompletionHook([this](const vx::ConfigLoadResult &result) {
            std::lock_guard guard(m_lock);
            m_notSet += result.total - result.set;
            m_finished = true;
            m_done.notify_all();
        });
    }
    ~LoadBench()
    {
        if (m_worker.joinable())
            m_worker.join();
    }

    bool connected() const { return m_server.isConnected(); }
    vx::CoDServer &server() { return m_server; }
    std::size_t transcriptSize() { return m_sim.server().transcriptLines().size(); }
    std::vector<std::string> transcriptFrom(std::size_t first)
    {
        const auto lines = m_sim.server().transcriptLines();
        return {lines.begin() + static_cast<std::ptrdiff_t>(std::min(first, lines.size())), lines.end()};
    }
    std::size_t dropped() { return m_sim.server().droppedRequests().size(); }
    std::size_t notSet() const { return m_notSet; }

    // Seconds from the start of the load to its end sheet.
    double load(const std::string &text)
    {
        m_finished = false;
        const auto start = Clock::now();
        m_loader.startLoad(text);
        std::unique_lock guard(m_lock);
        m_done.wait(guard, [&] { return m_finished; });
        return std::chrono::duration<double>(Clock::now() - start).count();
    }

private:
    vx::SimThread m_sim;
    vx::test::FakeAlerts m_alerts;
    vx::test::ManualScheduler m_scheduler;
    vx::test::MemoryPreferences m_preferences;
    vx::CoDServer m_server{m_alerts, m_scheduler, vx::serverExchange()};
    vx::NoConfigLoadWindow m_view;
    std::thread m_worker;
    vx::ConfigLoader m_loader{m_server, m_scheduler, m_alerts, m_view, [this](std::function<void()> job) {
                                  if (m_worker.joinable())
                                      m_worker.join();
                                  m_worker = std::thread(std::move(job));
                              }};
    std::mutex m_lock;
    std::condition_variable m_done;
    bool m_finished = false;
    std::size_t m_notSet = 0;
};

// Args: settings, packed (1) or one per request (0).
void BM_ConfigLoad(benchmark::State &bench)
{
    const int settings = static_cast<int>(bench.range(0));
    const bool packed = bench.range(1) != 0;
    if (!packed && settings >= 3000 && !std::getenv(kLongRunsVariable)) {
        bench.SkipWithError("one setting per request takes 25 min here: set VANTORELIX_BENCH_LONG=1");
        return;
    }
    LoadBench run(settings, packed);
    if (!run.connected()) {
        bench.SkipWithError("could not connect to the simulator");
        return;
    }
    double seconds = 0;
    std::size_t requests = 0;
    int round = 0;
    for (auto _ : bench) {
        const std::size_t before = run.transcriptSize();
        const double took = run.load(configText(settings, ++round));
        bench.SetIterationTime(took);
        seconds += took;
        for (const auto &line : run.transcriptFrom(before))
            requests += isNote(line) ? 0 : 1;
    }
    const double loads = double(bench.iterations());
    bench.counters["seconds"] = seconds / loads;
    bench.counters["requests"] = double(requests) / loads;
    bench.counters["settings_per_request"] = settings * loads / double(requests);
    bench.counters["dropped"] = double(run.dropped());
    bench.counters["not_set"] = double(run.notSet());
}

// A 300-setting load while the Maps timer reads its four dvars and the
// Players timer reads "teamstatus", each every 5 s. Arg: packed (1) or not.
void BM_ConfigLoadWithTimers(benchmark::State &bench)
{
    const bool packed = bench.range(0) != 0;
    constexpr int kSettings = 300;
    LoadBench run(kSettings, packed);
    if (!run.connected()) {
        bench.SkipWithError("could not connect to the simulator");
        return;
    }
    std::atomic<bool> stop{false};
    const auto every5s = [&stop](const std::function<void()> &refresh) {
        return std::thread([&stop, refresh] {
            while (!stop) {
                refresh();
                for (int i = 0; i < 50 && !stop; ++i)
                    std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        });
    };
    double seconds = 0;
    std::size_t requests = 0;
    std::size_t timerRequests = 0;
    int round = 0;
    for (auto _ : bench) {
        stop = false;
        const std::size_t before = run.transcriptSize();
        std::thread maps = every5s([&] {
            run.server().queryDvars({"mapname", "g_gametype", "sv_mapRotation", "sv_mapRotationCurrent"});
        });
        std::thread players = every5s([&] { run.server().sendCommand("teamstatus"); });
        const double took = run.load(configText(kSettings, ++round));
        stop = true;
        maps.join();
        players.join();
        bench.SetIterationTime(took);
        seconds += took;
        // The slots of the load: from its first request to its last.
        auto lines = run.transcriptFrom(before);
        while (!lines.empty() && (isNote(lines.back()) || isTimerRequest(lines.back())))
            lines.pop_back();
        for (const auto &line : lines) {
            requests += isNote(line) ? 0 : 1;
            timerRequests += isTimerRequest(line) ? 1 : 0;
        }
    }
    const double loads = double(bench.iterations());
    bench.counters["seconds"] = seconds / loads;
    bench.counters["requests"] = double(requests) / loads;
    bench.counters["timer_requests"] = double(timerRequests) / loads;
    bench.counters["timer_share_pct"] = requests ? 100.0 * double(timerRequests) / double(requests) : 0;
    bench.counters["dropped"] = double(run.dropped());
    bench.counters["not_set"] = double(run.notSet());
}

// One load each: a one-per-request load of 300 settings already takes 150 s.
BENCHMARK(BM_ConfigLoad)
    ->ArgNames({"settings", "packed"})
    ->ArgsProduct({{30, 300, 3000}, {1, 0}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(1);
BENCHMARK(BM_ConfigLoadWithTimers)
    ->ArgNames({"packed"})
    ->Arg(1)
    ->Arg(0)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(1);

} // namespace

BENCHMARK_MAIN();
