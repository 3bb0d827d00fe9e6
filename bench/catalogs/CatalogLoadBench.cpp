// Loading the four catalogs from the shipped files, as every connection does.
#include "catalogs/CatalogFixtures.h"
#include "catalogs/CoDGametype.h"
#include "catalogs/CoDMapList.h"
#include "catalogs/CoDPlaylists.h"
#include "catalogs/CoDSettings.h"
#include "catalogs/DataFileLoader.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

struct Catalogs {
    Catalogs() { paths.setResourcesFolder(std::filesystem::path(VANTORELIX_BINARY_DIR) / "resources"); }

    // The order of a connection: maps and playlists first, then the handshake's two.
    void loadAll(benchmark::State &state)
    {
        const bool ok = maps.loadMapList() && playlists.loadPlaylists() && gametypes.loadGametypeList() &&
                        settings.loadSettings();
        if (!ok || !alerts.shown.empty())
            state.SkipWithError("a shipped file did not load");
    }

    vx::test::TempPaths paths;
    vx::test::FakeAlerts alerts;
    vx::test::FakeServer server;
    vx::DataFileLoader loader{paths, alerts, [] { std::abort(); }};
    vx::CoDMapList maps{loader, server};
    vx::CoDPlaylists playlists{paths, alerts};
    vx::CoDGametype gametypes{loader};
    vx::CoDSettings settings{loader, server};
};

// Every connection after the first: the user copies are up to date.
void BM_LoadAllCatalogs(benchmark::State &state)
{
    Catalogs catalogs;
    catalogs.loadAll(state);
    for (auto _ : state)
        catalogs.loadAll(state);
}
BENCHMARK(BM_LoadAllCatalogs)->Unit(benchmark::kMillisecond);

// The first connection: every user copy is made from the shipped copy.
void BM_LoadAllCatalogsFirstStart(benchmark::State &state)
{
    Catalogs catalogs;
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove_all(catalogs.paths.dataFolder());
        state.ResumeTiming();
        catalogs.loadAll(state);
    }
}
BENCHMARK(BM_LoadAllCatalogsFirstStart)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
