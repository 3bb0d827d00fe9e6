// The window's start-up cost and what the running program holds.
//
// Run with the offscreen platform (set here unless QT_QPA_PLATFORM says
// otherwise). The data and settings folders point into a temporary folder so
// the user's own saved servers and preferences are never touched.

#include "SimProcess.h"
#include "SimThread.h"
#include "servers/ConnectionController.h"
#include "app/qt/ModalState.h"
#include "app/qt/QtAlerts.h"
#include "app/qt/QtBlockingWait.h"
#include "app/qt/QtPaths.h"
#include "app/qt/QtPreferences.h"
#include "app/qt/QtScheduler.h"
#include "app/window/BusyCursorAlerts.h"
#include "app/window/ConsoleProgram.h"
#include "app/window/MainTabWidget.h"
#include "app/window/MainWindow.h"
#include "app/window/ProgramOverview.h"
#include "app/window/ServerSession.h"
#include "connection/CoDServer.h"
#include "overview/ServerOverview.h"
#include "servers/SavedServerStore.h"
#include "transport/ServerQueues.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTimer>
#include <QWindow>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <optional>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// Seconds since this process was started by the system (fork/exec), so that
// loading the libraries counts too. Tick resolution (usually 10 ms).
double secondsSinceProcessStart()
{
    std::ifstream in("/proc/self/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string field;
    // After the name: state is field 3; starttime is field 22.
    for (int i = 3; i < 22; ++i)
        fields >> field;
    unsigned long long startTicks = 0;
    fields >> startTicks;
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9 - double(startTicks) / double(sysconf(_SC_CLK_TCK));
}

// User plus system CPU time of a /proc stat file, in milliseconds.
double cpuMilliseconds(const char *statFile)
{
    std::ifstream in(statFile);
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string field;
    for (int i = 3; i < 14; ++i)
        fields >> field;
    unsigned long long utime = 0, stime = 0;
    fields >> utime >> stime;
    return double(utime + stime) * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

// Precise CPU time of the calling thread, in milliseconds.
double threadCpuMilliseconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}

// How often the calling thread went to sleep and was woken since it started.
long long wakeups()
{
    std::ifstream in("/proc/thread-self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("voluntary_ctxt_switches:", 0) == 0)
            return std::stoll(line.substr(line.find(':') + 1));
    return 0;
}

// A "VmHWM:"-style line of /proc/self/status, in megabytes.
double statusMegabytes(const char *field)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(field, 0) == 0)
            return std::stod(line.substr(line.find(':') + 1)) / 1024.0;
    return 0;
}

double residentMegabytes()
{
    std::ifstream in("/proc/self/statm");
    unsigned long long size = 0, resident = 0;
    in >> size >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// The program's services, as main() builds them.
struct Services {
    Services() : qtAlerts(modal), alerts(qtAlerts), scheduler(modal), wait(modal)
    {
        vx::ConsoleProgram::registerPreferenceDefaults(preferences);
    }
    vx::ModalState modal;
    vx::QtAlerts qtAlerts;
    vx::BusyCursorAlerts alerts;
    vx::QtScheduler scheduler;
    vx::QtBlockingWait wait;
    vx::QtPreferences preferences;
    vx::QtPaths paths;
};

// The longest time the main thread kept away from its event loop: a second
// thread posts a stamped event every millisecond and the main loop notes how
// late each one arrived (1 ms resolution).
class StallProbe final {
public:
    StallProbe()
    {
        m_thread = std::thread([this] {
            while (!m_stop) {
                const Clock::time_point sent = Clock::now();
                QMetaObject::invokeMethod(
                    &m_receiver, [this, sent] { note(Clock::now() - sent); }, Qt::QueuedConnection);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
    }
    ~StallProbe() { stop(); }
    StallProbe(const StallProbe &) = delete;
    StallProbe &operator=(const StallProbe &) = delete;

    // Stops posting and takes in what is still on its way.
    double longestMs()
    {
        stop();
        QCoreApplication::processEvents();
        return std::chrono::duration<double, std::milli>(m_longest).count();
    }

private:
    void note(Clock::duration late) { m_longest = std::max(m_longest, late); }
    void stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }

    QObject m_receiver; // on the main thread
    Clock::duration m_longest{};
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// Lets what a step left queued (repaints, the players page) run. Not through
// QCoreApplication::exec(): its quit would end a wait in flight as well.
void settle(int ms)
{
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

void showAndWait(vx::MainWindow &window)
{
    window.show();
    QElapsedTimer waited;
    waited.start();
    while (!(window.windowHandle() && window.windowHandle()->isExposed()) && waited.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QCoreApplication::processEvents();
}

double g_coldStartMs = 0; // process start to the first window shown
double g_firstWindowMs = 0; // main() to the first window shown

// Building the whole object graph and showing the window again, in a warm process.
void BM_MainWindowShown(benchmark::State &state)
{
    Services services;
    for (auto _ : state) {
        vx::ConsoleProgram program(services.alerts, services.scheduler, services.preferences, services.paths);
        showAndWait(program.window());
    }
    state.counters["cold_start_ms"] = g_coldStartMs;
    state.counters["first_window_from_main_ms"] = g_firstWindowMs;
}
BENCHMARK(BM_MainWindowShown)->Unit(benchmark::kMillisecond)->Iterations(20);

// Connects to a simulated server, then leaves the program idle for a few
// seconds and reads what it used meanwhile.
void BM_ConnectedIdle(benchmark::State &state)
{
    vx::SimThread sim(vx::SimConfig{0, {}, false, {}}, vx::SimState::makeDefault("secret"));
    if (!sim.ok()) {
        state.SkipWithError(sim.error().c_str());
        return;
    }
    Services services;
    vx::ConsoleProgram program(services.alerts, services.scheduler, services.preferences, services.paths);
    showAndWait(program.window());
    const double beforeConnect = residentMegabytes();
    for (auto _ : state) {
        program.connection().connectToServerWithLabel("Bench", "127.0.0.1", std::to_string(sim.port()), "secret");
        if (!program.server().isConnected())
            state.SkipWithError("the handshake failed");
    }
    // What the attempt left queued (repaints, the players page) runs first.
    QTimer::singleShot(std::chrono::milliseconds(500), qApp, &QCoreApplication::quit);
    QCoreApplication::exec();
    const double connected = residentMegabytes();

    const double idleSeconds = 6.0;
    const double processBefore = cpuMilliseconds("/proc/self/stat");
    const double mainBefore = cpuMilliseconds("/proc/thread-self/stat");
    const double mainPreciseBefore = threadCpuMilliseconds();
    const long long wakeupsBefore = wakeups();
    QTimer::singleShot(std::chrono::milliseconds(int(idleSeconds * 1000)), qApp, &QCoreApplication::quit);
    QCoreApplication::exec();
    state.counters["requests_to_connect"] = double(sim.server().transcriptLines().size());
    state.counters["rss_before_connect_MB"] = beforeConnect;
    state.counters["rss_connected_MB"] = connected;
    state.counters["idle_cpu_ms_per_s_process"] = (cpuMilliseconds("/proc/self/stat") - processBefore) / idleSeconds;
    state.counters["idle_cpu_ms_per_s_main"] = (cpuMilliseconds("/proc/thread-self/stat") - mainBefore) / idleSeconds;
    state.counters["idle_cpu_us_per_s_main_precise"] = (threadCpuMilliseconds() - mainPreciseBefore) * 1000.0 / idleSeconds;
    state.counters["idle_wakeups_per_s_main"] = double(wakeups() - wakeupsBefore) / idleSeconds;
}
BENCHMARK(BM_ConnectedIdle)->Unit(benchmark::kMillisecond)->Iterations(1);

// The longest main-thread stall during a connect to the default simulated
// server and during one player-list refresh; argument 0 blocks the main
// thread on each exchange (as before), 1 waits with the window turning.
void BM_MainThreadStall(benchmark::State &state)
{
    vx::SimThread sim(vx::SimConfig{0, {}, true, {}}, vx::SimState::makeDefault("secret"));
    if (!sim.ok()) {
        state.SkipWithError(sim.error().c_str());
        return;
    }
    Services services;
    const bool waiting = state.range(0) != 0;
    vx::ConsoleProgram program(services.alerts, services.scheduler, services.preferences, services.paths,
                               waiting ? &services.wait : nullptr);
    showAndWait(program.window());
    vx::MainTabWidget &tabs = *program.window().tabs();
    auto *refresh = program.window().findChild<QPushButton *>(QStringLiteral("refreshPlayers"));
    double connectMs = 0, connectStallMs = 0, refreshMs = 0, refreshStallMs = 0;
    for (auto _ : state) {
        settle(600); // the server's request spacing
        {
            StallProbe probe;
            const Clock::time_point start = Clock::now();
            program.connection().connectToServerWithLabel("Bench", "127.0.0.1", std::to_string(sim.port()), "secret");
            connectMs = std::max(connectMs, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
            connectStallMs = std::max(connectStallMs, probe.longestMs());
        }
        if (!program.server().isConnected()) {
            state.SkipWithError("the handshake failed");
            return;
        }
        tabs.setCurrentIndex(tabs.indexOf(tabs.page(vx::MainTab::Players)));
        settle(600);
        {
            StallProbe probe;
            const Clock::time_point start = Clock::now();
            refresh->click();
            refreshMs = std::max(refreshMs, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
            refreshStallMs = std::max(refreshStallMs, probe.longestMs());
        }
    }
    state.counters["connect_ms"] = connectMs;
    state.counters["connect_longest_stall_ms"] = connectStallMs;
    state.counters["refresh_ms"] = refreshMs;
    state.counters["refresh_longest_stall_ms"] = refreshStallMs;
}
BENCHMARK(BM_MainThreadStall)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

// A connect of the whole program and one press of the Maps tab's Refresh,
// against the simulator with its 500 ms spacing on, side by side: argument 0
// is packing (0 one command per request, 1 packed), argument 1 the server
// (0 the default state, whose dump lacks the settings of every gametype not
// playing; 1 the same with the dump's end lost, so the console must ask for
// every setting it lacks).
void BM_PackedConnectAndMapsRefresh(benchmark::State &state)
{
    vx::SimConfig config;
    config.faults.cutDumpEnd = state.range(1) != 0;
    vx::SimThread sim(config, vx::SimState::makeDefault("secret"));
    if (!sim.ok()) {
        state.SkipWithError(sim.error().c_str());
        return;
    }
    Services services;
    services.preferences.setBool(vx::CoDServer::kPackCommandsKey, state.range(0) != 0);
    vx::ConsoleProgram program(services.alerts, services.scheduler, services.preferences, services.paths);
    showAndWait(program.window());
    auto *refresh = program.window().findChild<QPushButton *>(QStringLiteral("refreshCurrentMap"));
    double connectMs = 0, refreshMs = 0, connectRequests = 0, refreshRequests = 0;
    for (auto _ : state) {
        settle(600); // the server's request spacing
        const std::size_t before = sim.server().transcriptLines().size();
        Clock::time_point start = Clock::now();
        program.connection().connectToServerWithLabel("Bench", "127.0.0.1", std::to_string(sim.port()), "secret");
        connectMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        if (!program.server().isConnected() || !refresh) {
            state.SkipWithError("the handshake failed");
            return;
        }
        const std::size_t connected = sim.server().transcriptLines().size();
        connectRequests = double(connected - before);
        settle(600);
        start = Clock::now();
        refresh->click();
        refreshMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        refreshRequests = double(sim.server().transcriptLines().size() - connected);
    }
    state.counters["connect_requests"] = connectRequests;
    state.counters["connect_ms"] = connectMs;
    state.counters["refresh_requests"] = refreshRequests;
    state.counters["refresh_ms"] = refreshMs;
    state.counters["dropped"] = double(sim.server().droppedRequests().size());
}
BENCHMARK(BM_PackedConnectAndMapsRefresh)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

// The memory of the program with one window connected to a simulated
// server, and what each further window connected to it adds (each a whole
// console with every tab). Argument: how many further windows.
void BM_FurtherWindows(benchmark::State &state)
{
    vx::SimThread sim(vx::SimConfig{0, {}, false, {}}, vx::SimState::makeDefault("secret"));
    if (!sim.ok()) {
        state.SkipWithError(sim.error().c_str());
        return;
    }
    Services services;
    vx::ConsoleProgram program(services.alerts, services.scheduler, services.preferences, services.paths,
                               &services.wait);
    const auto connect = [&sim](vx::ServerSession &session) {
        session.connection().connectToServerWithLabel("Bench", "127.0.0.1", std::to_string(sim.port()), "secret");
        return session.server().isConnected();
    };
    showAndWait(program.window());
    double oneWindow = 0, largestStep = 0, further = 0;
    const auto windows = int(state.range(0));
    for (auto _ : state) {
        if (!connect(*program.sessions().front())) {
            state.SkipWithError("the handshake failed");
            return;
        }
        settle(800);
        oneWindow = residentMegabytes();
        double before = oneWindow;
        for (int i = 0; i < windows; ++i) {
            vx::ServerSession &session = program.openSession();
            showAndWait(session.window());
            if (!connect(session)) {
                state.SkipWithError("the handshake failed");
                return;
            }
            settle(800);
            const double now = residentMegabytes();
            largestStep = std::max(largestStep, now - before);
            before = now;
        }
        further = (before - oneWindow) / windows;
    }
    state.counters["rss_one_window_MB"] = oneWindow;
    state.counters["rss_per_further_window_MB"] = further;
    state.counters["rss_largest_step_MB"] = largestStep;
    state.counters["rss_all_windows_MB"] = residentMegabytes();
}
BENCHMARK(BM_FurtherWindows)->Arg(5)->Unit(benchmark::kMillisecond)->Iterations(1);

// The whole program, built as main() builds it, with fifty saved servers of
// one vantorelix-sim process (its threads and memory are not the program's),
// the overview reading every 10 s (the shortest interval) and its window
// shown, for `state.range(0)` seconds; with `state.range(1)` 0 no server is
// saved, which tells what the program and the probe cost on their own; with
// `state.range(2)` 0 the timer is left out (its 100 wake-ups a second cost
// the main thread about half a per cent), for the main thread's CPU alone. A 10 ms timer on the main loop notes
// how late each tick came (the longest stall) and, from the reads in
// flight, how long each round of fifty reads took; one read of one server
// through the program's queues, made before, is the measure to hold it to.
void BM_OverviewOfFiftyServers(benchmark::State &state)
{
    constexpr int kServers = 50;
    constexpr const char *kPassword = "secret";
    const bool reading = state.range(1) != 0;
    const bool probing = state.range(2) != 0;
    vx::bench::SimProcess sim(kServers, kPassword);
    if (sim.ports().size() != std::size_t(kServers)) {
        state.SkipWithError("vantorelix-sim is not built or did not start");
        return;
    }
    Services services;
    services.preferences.setInt(vx::ServerOverview::kReadSecondsKey, 10);
    vx::ConsoleProgram program(services.alerts, services.scheduler, services.preferences, services.paths,
                               &services.wait);
    showAndWait(program.window());

    // One exchange alone, of what one overview read asks, off the main thread.
    double oneExchangeMs = 0;
    {
        const vx::RConExchange exchange = program.queues().exchange();
        std::atomic<bool> done{false};
        vx::RConReply reply;
        const Clock::time_point start = Clock::now();
        std::thread reader([&] {
            reply = exchange("127.0.0.1", sim.ports().front(), kPassword,
                             "sv_hostname;mapname;g_gametype;sv_maxclients;teamstatus", vx::ResendClass::Read);
            done = true;
        });
        while (!done)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        reader.join();
        oneExchangeMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        if (!reply.ok()) {
            state.SkipWithError("the simulator did not answer");
            return;
        }
        settle(600); // the server's request spacing
    }

    vx::ServerOverview &overview = program.overview().overview();
    const auto seconds = int(state.range(0));
    double longestStallMs = 0, mainShare = 0, processShare = 0, longestRoundMs = 0, roundsMs = 0;
    double startMs = 0, startStallMs = 0;
    int rounds = 0;
    std::size_t answering = 0;
    Clock::time_point lastTick = Clock::now();
    std::optional<Clock::time_point> roundStart;
    bool steady = false;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(10);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const Clock::time_point now = Clock::now();
        const double late = std::chrono::duration<double, std::milli>(now - lastTick).count() - 10.0;
        (steady ? longestStallMs : startStallMs) = std::max(steady ? longestStallMs : startStallMs, late);
        lastTick = now;
        const bool inFlight = overview.readsInFlight() != 0;
        if (inFlight && !roundStart)
            roundStart = now;
        if (!inFlight && roundStart) {
            const double took = std::chrono::duration<double, std::milli>(now - *roundStart).count();
            if (steady) {
                longestRoundMs = std::max(longestRoundMs, took);
                roundsMs += took;
                ++rounds;
            }
            roundStart.reset();
        }
    });
    for (auto _ : state) {
        const double rssBefore = residentMegabytes();
        // The start: the servers saved, the window shown, the first round
        // read and drawn (the chart follows a round 2 s later).
        const Clock::time_point start = Clock::now();
        lastTick = start;
        if (probing)
            tick.start();
        vx::SavedServerList servers;
        for (int k = 0; k < (reading ? kServers : 0); ++k) {
            const std::string number = (k < 9 ? "0" : "") + std::to_string(k + 1);
            servers["Server " + number] = {"127.0.0.1", std::to_string(sim.ports()[std::size_t(k)]),
                                           std::string(kPassword)};
        }
        program.savedServers().save(servers);
        program.overview().show();
        QElapsedTimer waited;
        waited.start();
        while ((overview.readsInFlight() != 0 || roundStart) && waited.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        settle(2500);
        startMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();

        // Reading on the interval, nothing else.
        steady = true;
        const Clock::time_point steadyStart = Clock::now();
        const double mainBefore = threadCpuMilliseconds();
        const double processBefore = cpuMilliseconds("/proc/self/stat");
        QTimer::singleShot(std::chrono::seconds(seconds), qApp, &QCoreApplication::quit);
        QCoreApplication::exec();
        const double wallMs = std::chrono::duration<double, std::milli>(Clock::now() - steadyStart).count();
        mainShare = (threadCpuMilliseconds() - mainBefore) / wallMs * 100.0;
        processShare = (cpuMilliseconds("/proc/self/stat") - processBefore) / wallMs * 100.0;
        tick.stop();
        answering = std::size_t(std::count_if(overview.rows().begin(), overview.rows().end(), [](const vx::OverviewRow &row) {
            return row.state == vx::OverviewState::Answering;
        }));
        state.counters["rss_before_servers_MB"] = rssBefore;
    }
    state.counters["servers_answering"] = double(answering);
    state.counters["start_ms"] = startMs;
    state.counters["start_longest_stall_ms"] = startStallMs;
    state.counters["main_cpu_percent"] = mainShare;
    state.counters["process_cpu_percent"] = processShare;
    state.counters["longest_stall_ms"] = longestStallMs;
    state.counters["rounds"] = rounds;
    state.counters["round_mean_ms"] = rounds ? roundsMs / rounds : 0;
    state.counters["round_longest_ms"] = longestRoundMs;
    state.counters["one_exchange_ms"] = oneExchangeMs;
    state.counters["rss_MB"] = residentMegabytes();
    state.counters["hwm_MB"] = statusMegabytes("VmHWM:");
}
BENCHMARK(BM_OverviewOfFiftyServers)
    ->Args({60, 1, 1})
    ->Args({60, 1, 0})
    ->Args({60, 0, 1})
    ->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    const Clock::time_point mainEntered = Clock::now();
    const double startedSecondsAgo = secondsSinceProcessStart();

    char folder[] = "/tmp/vantorelix-bench-XXXXXX";
    if (!::mkdtemp(folder))
        return 1;
    const std::filesystem::path home = folder;
    ::setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);

    {
        QApplication app(argc, argv);
        QApplication::setOrganizationName(QStringLiteral("Vantorelix"));
        QApplication::setApplicationName(QStringLiteral("Vantorelix Console"));
        {
            // The first window, exactly as main() builds it.
            Services services;
            vx::ConsoleProgram program(services.alerts, services.scheduler, services.preferences, services.paths);
            showAndWait(program.window());
            const double sinceMain = std::chrono::duration<double, std::milli>(Clock::now() - mainEntered).count();
            g_firstWindowMs = sinceMain;
            g_coldStartMs = startedSecondsAgo * 1000.0 + sinceMain;
        }
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    }
    std::error_code ec;
    std::filesystem::remove_all(home, ec);
    return 0;
}
