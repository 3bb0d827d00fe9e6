#include "fakes/ManualScheduler.h"
#include "fakes/MemoryPreferences.h"
#include "players/PlayerListController.h"
#include "players/TeamStatus.h"
#include "players/PlayersFakes.h"

#include <benchmark/benchmark.h>

#include <cstdio>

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

// One refresh as the timer runs it: exchange answered at once, reply parsed,
// rows rebuilt and 16 selected players found again.
void BM_RefreshKeepingSelection(benchmark::State &state)
{
    vx::test::FakeServer sender;
    sender.replies["teamstatus"] = {vx::RConResultSuccess, fullServerReply()};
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
