// Loading the four catalogs from the shipped files, as every connection does.
#include "catalogs/CatalogData.h"
#include "catalogs/CatalogFixtures.h"
#include "catalogs/CoDGametype.h"
#include "catalogs/CoDMapList.h"
#include "catalogs/CoDPlaylists.h"
#include "catalogs/CoDSettings.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace {

// One window's catalogs over the program's data.
struct WindowCatalogs {
    explicit WindowCatalogs(vx::CatalogData &data)
        : maps(data, server), playlists(data), gametypes(data), settings(data, server)
    {
    }

    // The order of a connection: maps and playlists first, then the handshake's two.
    bool loadAll()
    {
        return maps.loadMapList() && playlists.loadPlaylists() && gametypes.loadGametypeList() &&
               settings.loadSettings();
    }

    vx::test::FakeServer server;
    vx::CoDMapList maps;
    vx::CoDPlaylists playlists;
    vx::CoDGametype gametypes;
    vx::CoDSettings settings;
};

struct Program {
    Program() { paths.setResourcesFolder(std::filesystem::path(VANTORELIX_BINARY_DIR) / "resources"); }

    void loadAll(benchmark::State &state, WindowCatalogs &catalogs)
    {
        if (!catalogs.loadAll() || !alerts.shown.empty())
            state.SkipWithError("a shipped file did not load");
    }

    vx::test::TempPaths paths;
    vx::test::FakeAlerts alerts;
    std::unique_ptr<vx::CatalogData> data = fresh();
    std::unique_ptr<vx::CatalogData> fresh()
    {
        return std::make_unique<vx::CatalogData>(paths, alerts, [] { std::abort(); });
    }
};

// Every connection after the first: no file changed, so each is only stamped.
void BM_LoadAllCatalogs(benchmark::State &state)
{
    Program program;
    WindowCatalogs catalogs(*program.data);
    program.loadAll(state, catalogs);
    for (auto _ : state)
        program.loadAll(state, catalogs);
}
BENCHMARK(BM_LoadAllCatalogs)->Unit(benchmark::kMillisecond);

// A connection that reads every file: the user copies are up to date, but
// nothing was read yet (the refresh rule, then the parse of each file).
void BM_LoadAllCatalogsRead(benchmark::State &state)
{
    Program program;
    WindowCatalogs warm(*program.data);
    program.loadAll(state, warm);
    for (auto _ : state) {
        state.PauseTiming();
        program.data = program.fresh();
        WindowCatalogs catalogs(*program.data);
        state.ResumeTiming();
        program.loadAll(state, catalogs);
    }
}
BENCHMARK(BM_LoadAllCatalogsRead)->Unit(benchmark::kMillisecond);

// The first connection: every user copy is made from the shipped copy.
void BM_LoadAllCatalogsFirstStart(benchmark::State &state)
{
    Program program;
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove_all(program.paths.dataFolder());
        program.data = program.fresh();
        WindowCatalogs catalogs(*program.data);
        state.ResumeTiming();
        program.loadAll(state, catalogs);
    }
}
BENCHMARK(BM_LoadAllCatalogsFirstStart)->Unit(benchmark::kMillisecond);

// A further window: its own catalogs, made and loaded over data another
// window has read.
void BM_FurtherWindowCatalogs(benchmark::State &state)
{
    Program program;
    WindowCatalogs first(*program.data);
    program.loadAll(state, first);
    for (auto _ : state) {
        WindowCatalogs further(*program.data);
        program.loadAll(state, further);
    }
}
BENCHMARK(BM_FurtherWindowCatalogs)->Unit(benchmark::kMillisecond);

} // namespace
BENCHMARK_MAIN();
