#include "fakes/ManualScheduler.h"
#include "fakes/MemoryPreferences.h"
#include "players/PlayerListController.h"
#include "players/TeamStatus.h"
#include "players/PlayersFakes.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>

// Every allocation of the process is counted, so a benchmark can report the
// peak memory of what it measures.
namespace {
std::atomic<long long> g_liveBytes{0};
std::atomic<long long> g_peakBytes{0};
std::atomic<long long> g_allocations{0};
} // namespace

// GCC pairs the free() below with the new-expressions it inlines and warns,
// though every block it frees came from the malloc() above.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void *operator new(std::size_t size)
{
    // The size sits in front of the block so that delete can count it back.
    auto *block = static_cast<std::size_t *>(std::malloc(size + sizeof(std::max_align_t)));
    if (!block)
        throw std::bad_alloc();
    *block = size;
    const long long live = g_liveBytes += static_cast<long long>(size);
    long long peak = g_peakBytes.load();
    while (live > peak && !g_peakBytes.compare_exchange_weak(peak, live)) {
    }
    ++g_allocations;
    return reinterpret_cast<char *>(block) + sizeof(std::max_align_t);
}

void operator delete(void *pointer) noexcept
{
    if (!pointer)
        return;
    auto *block = reinterpret_cast<std::size_t *>(static_cast<char *>(pointer) - sizeof(std::max_align_t));
    g_liveBytes -= static_cast<long long>(*block);
    std::free(block);
}

void operator delete(void *pointer, std::size_t) noexcept
{
    operator delete(pointer);
}

#pragma GCC diagnostic pop

namespace {

// A full 64-slot server as it prints "teamstatus": the democlient, names of
// several words, the headings and the blank line after the rows.
std::string fullServerReply()
{
    std::string reply = "map: mp_nuketown\n"
                        "num score ping guid       name            team lastmsg address               qport  rate\n"
                        "--- ----- ---- ---------- --------------- ---- ------- --------------------- ------ -----\n"
                        "  0     0    0      0 democlient              0       0 unknown                 1773  5000\n";
    char line[160];
    for (int slot = 1; slot < 64; ++slot) {
        std::snprintf(line, sizeof line, "%3i %5i %4i %6i Player %02i of Clan  %4i %7i 198.51.100.%i:%-10i %6i %5i\n",
                      slot, slot * 37 % 500, 20 + slot, 100000 + slot * 7919, slot, slot % 4, slot * 3, slot,
                      28960 + slot, 1000 + slot, 25000);
        reply += line;
    }
    return reply + "\n";
}

void BM_ParseTeamStatus(benchmark::State &state)
{
    const std::string reply = fullServerReply();
    for (auto _ : state)
        benchmark::DoNotOptimize(vx::parseTeamStatus(reply));
}
BENCHMARK(BM_ParseTeamStatus);

// A hostile server answers with 16 MiB of line feeds: no row, so the parse
// must not take memory for one. Reports the peak of what the parse held
// beyond the reply itself.
void BM_ParseLineFeeds(benchmark::State &state)
{
    const std::string reply(16u << 20, '\n');
    long long peak = 0;
    for (auto _ : state) {
        const long long before = g_liveBytes.load();
        g_peakBytes = before;
        benchmark::DoNotOptimize(vx::parseTeamStatus(reply));
        peak = std::max(peak, g_peakBytes.load() - before);
    }
    state.counters["peak_bytes"] = static_cast<double>(peak);
}
BENCHMARK(BM_ParseLineFeeds)->Unit(benchmark::kMillisecond);

// One refresh as the timer runs it: exchange answered at once, reply parsed,
// rows rebuilt and 16 selected players found again.
void BM_RefreshKeepingSelection(benchmark::State &state)
{
    vx::test::FakeServer sender;
    sender.replyFor["teamstatus"] = {vx::RConResultSuccess, fullServerReply()};
    vx::test::FakePlayerTable table;
    vx::test::ManualScheduler scheduler;
    vx::test::MemoryPreferences prefs;
    vx::PlayerListController list(sender, table, scheduler, prefs, [] { return true; });
    list.updatePlayerList();
    for (std::size_t i = 0; i < table.rows.size(); i += 4)
        table.selection.insert(i);

    for (auto _ : state) {
        list.updatePlayerList();
        sender.sent.clear();
    }
    if (table.rows.size() != 63 || table.selection.size() != 16)
        state.SkipWithError("the refresh lost rows or selection");
}
BENCHMARK(BM_RefreshKeepingSelection);

} // namespace

BENCHMARK_MAIN();
