#pragma once

#include "RecordsFakes.h"
#include "fakes/FakeAlerts.h"
#include "fakes/ManualScheduler.h"
#include "fakes/MemoryPreferences.h"
#include "fakes/TempPaths.h"
#include "players/PlayerListController.h"
#include "players/PlayersFakes.h"
#include "records/AsyncRecords.h"
#include "records/RecordsContext.h"
#include "records/SociRecordsStore.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace vx::test {

// Records on their own thread over a connection of their own to `file`,
// with the journal beside it.
inline std::unique_ptr<AsyncRecords> asyncRecordsOn(const std::filesystem::path &file, Scheduler &scheduler,
                                                    Alerts &alerts, RecordClock clock = {})
{
    AsyncRecords::Options options;
    options.journal = file.parent_path() / AsyncRecords::kJournalName;
    options.clock = std::move(clock);
    return std::make_unique<AsyncRecords>(
        scheduler, alerts,
        [file] {
            auto opened = SociRecordsStore::openSQLite(file);
            return AsyncRecords::OpenAttempt{std::move(opened.store), opened.error, {}, false};
        },
        std::move(options));
}

// Lets the records thread finish and hands its answers to the main thread,
// until the answers ask nothing more.
inline void settle(AsyncRecords &records, ManualScheduler &scheduler)
{
    for (int round = 0; round < 6; ++round) {
        records.waitUntilIdle();
        scheduler.advance(std::chrono::milliseconds(0));
    }
}

// The pieces the checked actions, the ban keeper and the Records page work
// with: the miniature server, the Players tab's list on a fake table, a
// manual clock, and a SQLite file in a temporary folder that the test reads
// through `store` and the code through `records`, on its thread.
class RecordsRig {
public:
    static constexpr const char *kServerName = "192.0.2.1:28960";

    RecordsRig()
    {
        auto opened = SociRecordsStore::openSQLite(file());
        EXPECT_TRUE(opened.store) << opened.error;
        store = std::move(opened.store);
        records = asyncRecordsOn(file(), scheduler, alerts, [this] { return now; });
        settle();
    }

    std::filesystem::path file() const { return dir.path() / "Records.sqlite"; }
    void settle() { vx::test::settle(*records, scheduler); }

    RecordsContext context()
    {
        return {server,
                table,
                list,
                alerts,
                scheduler,
                records.get(),
                "ann",
                [] { return std::string(kServerName); },
                [this] { return now; }};
    }

    TempDir dir;
    SlotServer server;
    FakePlayerTable table;
    FakeAlerts alerts;
    ManualScheduler scheduler;
    MemoryPreferences prefs;
    bool playersTabShown = true;
    PlayerListController list{server, table, scheduler, prefs, [this] { return playersTabShown; }};
    RecordTime now = 1000;
    std::unique_ptr<SociRecordsStore> store;
    std::unique_ptr<AsyncRecords> records;
};

} // namespace vx::test
