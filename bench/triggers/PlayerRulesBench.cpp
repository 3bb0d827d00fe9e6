// The rules are read on every player list of every server that has them,
// on the main thread as the list arrives: a full server with a long list of
// name patterns must cost next to nothing per read.
#include "triggers/PlayerRuleEngine.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

using namespace vx;

constexpr const char *kServer = "192.0.2.1:28960";

// 64 slots: the democlient and 63 players with coloured names of a few
// words, a quarter of them wearing a clan tag, pings around 40-300.
std::vector<PlayerInst> fullServer(const std::string &nameStem)
{
    std::vector<PlayerInst> players{{"0", "democlient", "0", "unknown", "0", "0", "0"}};
    for (int slot = 1; slot < 64; ++slot) {
        const std::string n = std::to_string(slot);
        std::string name = (slot % 4 == 0 ? "^1[VX]^7" : "") + nameStem + " ^3" + n + " the Quick";
        players.push_back({n, name, std::to_string(100000 + slot), "198.51.100." + n + ":28960", "1", "10",
                           std::to_string(40 + (slot * 37) % 260)});
    }
    return players;
}

// 100 patterns: half plain words, half RE2 expressions with classes,
// alternations and repeats, the kind administrators write for spellings.
std::vector<PlayerRule> rules()
{
    NameRule names;
    names.graceSeconds = 60;
    for (int i = 0; i < 50; ++i)
        names.words.push_back("badword" + std::to_string(i));
    for (int i = 0; i < 50; ++i)
        names.patterns.push_back("n[i1!|]+gg?[e3]r" + std::to_string(i) + "|^adm[i1]n" + std::to_string(i) +
                                 "$|(x+x+)+y" + std::to_string(i));
    return {{"High ping", "Ping above 200", false, PingRule{200, 3}},
            {"Bad name", "Change your name", false, names},
            {"Clan tag", "The [VX] tag is reserved", false, ReservedTagRule{"[vx]", {"100004", "100008"}, 60}},
            {"Few players", "", false,
             PlayerCountRule{PlayerCountRule::When::Below, 8, 10, PlayerCountRule::Switch::MapRotation, "small"}}};
}

// A read of a full server where no name matches: the usual case.
void BM_RulesPerRead(benchmark::State &state)
{
    PlayerRuleEngine engine;
    engine.setRules(kServer, rules());
    const auto players = fullServer("Player");
    auto now = PlayerRuleEngine::Clock::time_point{};
    for (auto _ : state) {
        now += std::chrono::seconds(5);
        benchmark::DoNotOptimize(engine.read(kServer, players, now));
    }
}
BENCHMARK(BM_RulesPerRead)->Unit(benchmark::kMicrosecond);

// Every name matches a word: every player is remembered by the name rule.
void BM_RulesPerReadEveryNameMatching(benchmark::State &state)
{
    PlayerRuleEngine engine;
    engine.setRules(kServer, rules());
    const auto players = fullServer("xbadword49x");
    auto now = PlayerRuleEngine::Clock::time_point{};
    for (auto _ : state) {
        now += std::chrono::seconds(5);
        benchmark::DoNotOptimize(engine.read(kServer, players, now));
    }
}
BENCHMARK(BM_RulesPerReadEveryNameMatching)->Unit(benchmark::kMicrosecond);

// Setting the rules: the 100 patterns compiled into one set, once.
void BM_SetRules(benchmark::State &state)
{
    PlayerRuleEngine engine;
    const auto list = rules();
    for (auto _ : state)
        benchmark::DoNotOptimize(engine.setRules(kServer, list));
}
BENCHMARK(BM_SetRules)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
