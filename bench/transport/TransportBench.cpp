// Transport figures: text extraction from reply datagrams, one whole
// exchange on loopback (also through the queue), and a map command against a
// server that takes two seconds to load the map.
#include "base/TextUtils.h"
#include "transport/DatagramPacket.h"
#include "transport/ExchangeQueue.h"
#include "transport/RCon.h"

#include "SimThread.h"
#include "UdpTestServer.h"

#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <ctime>
#include <string>
#include <vector>

namespace {

// Status-like text: names with colour codes, a few escaped newlines and
// Windows-1252 letters, as servers print it.
std::string sampleText(std::size_t size)
{
    static const char *const kRows[] = {
        "  3    10   48 123456 ^1Bob^7                   2      0 1.2.3.4:28960          12345 25000\n",
        "  4   120   52 -98765 ^3Sn^4ip^7er Jos\xE9^7           1     50 10.0.0.7:-3042         2201 25000\n",
        "  0     0    0      0 democlient^7            0      0 unknown                 1773  5000\n",
        "      scr_dm_scorelimit \"150\"\\n      sv_hostname \"^2My ^7Server\"\n",
    };
    std::string text;
    for (std::size_t i = 0; text.size() < size; ++i)
        text += kRows[i % 4];
    text.resize(size);
    return text;
}

void BM_ExtractDatagram(benchmark::State &state)
{
    const std::string datagram = vx::test::UdpTestServer::replyDatagram(sampleText(1400 - 12), false);
    for (auto _ : state) {
        vx::RConReply reply = vx::DatagramPacket::getString(datagram);
        benchmark::DoNotOptimize(reply.text.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * datagram.size()));
}
BENCHMARK(BM_ExtractDatagram);

// A 1 MiB reply arrives as 1,168-byte datagrams holding 1,156 bytes of text
// each. The exchange checks every datagram, joins the payloads and decodes
// them once; here each one is checked and decoded on its own through the
// public getString(), which runs the same decoding over the same bytes.
void BM_ExtractReply1MiB(benchmark::State &state)
{
    const std::string text = sampleText(1 << 20);
    std::vector<std::string> datagrams;
    for (std::size_t pos = 0; pos < text.size(); pos += 1156)
        datagrams.push_back(vx::test::UdpTestServer::replyDatagram(std::string_view(text).substr(pos, 1156)));
    for (auto _ : state) {
        std::string reply;
        for (const auto &d : datagrams)
            reply += vx::DatagramPacket::getString(d).text;
        benchmark::DoNotOptimize(reply.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ExtractReply1MiB);

void BM_StripColorCodes1MiB(benchmark::State &state)
{
    const std::string text = sampleText(1 << 20);
    for (auto _ : state) {
        std::string copy = vx::stringByStrippingColorCodes(text);
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_StripColorCodes1MiB);

double threadCpuSeconds()
{
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The reported time is what one exchange takes beyond the 500 ms of silence
// that ends every reply to a first transmission; the counter is the CPU time
// of the thread that runs it.
void measureExchanges(benchmark::State &state, std::uint16_t port, const std::string &password,
                      const vx::RConExchange &exchange = vx::defaultExchange())
{
    constexpr double kSilenceWindow = 0.5;
    double cpu = 0;
    for (auto _ : state) {
        const double cpuBefore = threadCpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        const vx::RConReply reply = exchange("127.0.0.1", port, password, "teamstatus", vx::ResendClass::Read);
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        cpu += threadCpuSeconds() - cpuBefore;
        if (!reply.ok())
            state.SkipWithError("exchange failed");
        state.SetIterationTime(elapsed.count() - kSilenceWindow);
    }
    state.counters["cpu_ms_per_exchange"] = benchmark::Counter(cpu * 1e3 / static_cast<double>(state.iterations()));
}

void BM_ExchangeLoopback(benchmark::State &state)
{
    // Answers every request at once with one fixed-length datagram.
    const std::string answer = vx::test::UdpTestServer::replyDatagram("map: mp_nuked\nnum score ping guid name\n");
    vx::test::UdpTestServer responder(
        [&](vx::test::UdpTestServer &server, const std::string &, int) { server.reply(answer); });
    measureExchanges(state, responder.port(), "pw");
}
BENCHMARK(BM_ExchangeLoopback)->UseManualTime()->Iterations(1)->Repetitions(15)->Unit(benchmark::kMillisecond);

// The same through one server's queue, as every exchange of the console goes:
// what waiting for a turn that is free at once adds.
void BM_ExchangeQueuedLoopback(benchmark::State &state)
{
    const std::string answer = vx::test::UdpTestServer::replyDatagram("map: mp_nuked\nnum score ping guid name\n");
    vx::test::UdpTestServer responder(
        [&](vx::test::UdpTestServer &server, const std::string &, int) { server.reply(answer); });
    measureExchanges(state, responder.port(), "pw", vx::queuedExchange(vx::defaultExchange()));
}
BENCHMARK(BM_ExchangeQueuedLoopback)->UseManualTime()->Iterations(1)->Repetitions(15)->Unit(benchmark::kMillisecond);

// "map_rotate" from the press (the call) to the reply (its return), against
// the simulator on a thread that takes 2 s to load each map. The request is
// sent once, so the map changes once; the counter says how many requests the
// server ran.
void BM_MapCommandWith2sLoad(benchmark::State &state)
{
    vx::SimConfig config;
    config.mapLoadMs = 2000;
    vx::SimThread sim(config, vx::SimState::makeDefault("benchpw"));
    if (!sim.ok()) {
        state.SkipWithError("the simulator did not start");
        return;
    }
    const vx::RConExchange exchange = vx::queuedExchange(vx::defaultExchange());
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const vx::RConReply reply =
            exchange("127.0.0.1", sim.port(), "benchpw", "map_rotate", vx::ResendClass::MapCommand);
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        if (!reply.ok())
            state.SkipWithError("map_rotate failed");
        state.SetIterationTime(elapsed.count());
    }
    state.counters["requests_run"] = benchmark::Counter(static_cast<double>(sim.server().transcriptLines().size()));
}
BENCHMARK(BM_MapCommandWith2sLoad)->UseManualTime()->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond);

// The simulated game server of this build, when it has been built: a real
// "teamstatus" of its default players.
void BM_ExchangeSimulator(benchmark::State &state)
{
    const std::string program = VANTORELIX_BINARY_DIR "/tools/sim/vantorelix-sim";
    if (::access(program.c_str(), X_OK) != 0) {
        state.SkipWithError("vantorelix-sim is not built");
        return;
    }
    int out[2];
    if (::pipe(out) != 0) {
        state.SkipWithError("no pipe");
        return;
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        ::close(out[0]);
        ::close(out[1]);
        ::execl(program.c_str(), program.c_str(), "--port", "0", "--password", "benchpw", static_cast<char *>(nullptr));
        ::_exit(127);
    }
    ::close(out[1]);
    std::string line;
    char c = 0;
    while (::read(out[0], &c, 1) == 1 && c != '\n')
        line += c;
    const std::size_t colon = line.rfind(':');
    if (line.rfind("listening 127.0.0.1:", 0) == 0 && colon != std::string::npos)
        measureExchanges(state, static_cast<std::uint16_t>(std::stoi(line.substr(colon + 1))), "benchpw");
    else
        state.SkipWithError("vantorelix-sim did not start");
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
    ::close(out[0]);
}
BENCHMARK(BM_ExchangeSimulator)->UseManualTime()->Iterations(1)->Repetitions(15)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
