// Loading and saving a large map rotation file through the store.
#include "fakes/FakeAlerts.h"
#include "fakes/FakeDialogs.h"
#include "fakes/MemoryPreferences.h"
#include "fakes/TempPaths.h"
#include "rotations/CoDMapRotation.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kRotations = 1000;
constexpr int kEntries = 50;

// 1,000 rotations of 50 entries, written once to a temporary data folder.
struct LargeFile {
    LargeFile()
    {
        vx::RotationFile<vx::MapRotationTraits>::RotationSet set;
        for (int r = 0; r < kRotations; ++r) {
            vx::MapRotation rotation{"Rotation " + std::to_string(r), {}};
            for (int e = 0; e < kEntries; ++e)
                rotation.rotationList.push_back({"Map number " + std::to_string(e), "Team Deathmatch"});
            set.emplace(rotation.name, std::move(rotation));
        }
        vx::AtomicFileWriter().write(file(), vx::RotationFile<vx::MapRotationTraits>::write(set));
    }
    std::filesystem::path file() const { return dir.path() / vx::MapRotationTraits::kFileName; }
    vx::test::TempDir dir;
};

struct Store {
    explicit Store(const std::filesystem::path &file) : store(file, writer, prefs, alerts, dialogs)
    {
        prefs.setString(vx::MapRotationTraits::kCurrentNameKey, "Rotation 500");
    }
    vx::AtomicFileWriter writer;
    vx::test::MemoryPreferences prefs;
    vx::test::FakeAlerts alerts;
    vx::test::FakeDialogs dialogs;
    vx::CoDMapRotation store;
};

// What every connection attempt does: read the file, replace the set, open
// the remembered rotation.
void BM_LoadMapRotations(benchmark::State &state)
{
    LargeFile large;
    Store s(large.file());
    for (auto _ : state) {
        s.store.loadRotation();
        benchmark::DoNotOptimize(s.store.editingList().size());
    }
    state.counters["bytes"] = double(std::filesystem::file_size(large.file()));
}
BENCHMARK(BM_LoadMapRotations)->Unit(benchmark::kMillisecond);

// One Save: the whole set written atomically (temporary file, flush, rename).
void BM_SaveMapRotations(benchmark::State &state)
{
    LargeFile large;
    Store s(large.file());
    s.store.loadRotation();
    for (auto _ : state)
        benchmark::DoNotOptimize(s.store.saveUIChanges("Rotation 500"));
}
BENCHMARK(BM_SaveMapRotations)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
