#pragma once

#include "RecordsFakes.h"
#include "fakes/FakeAlerts.h"
#include "fakes/ManualScheduler.h"
#include "fakes/MemoryPreferences.h"
#include "fakes/TempPaths.h"
#include "players/PlayerListController.h"
#include "players/PlayersFakes.h"
#include "records/RecordsContext.h"
#include "records/SociRecordsStore.h"

#include <gtest/gtest.h>

#include <memory>

namespace vx::test {

// The pieces the checked actions, the ban keeper and the Records page work
// with: the miniature server, the Players tab's list on a fake table, a
// manual clock and a SQLite store in a temporary folder.
class RecordsRig {
public:
    static constexpr const char *kServerName = "192.0.2.1:28960";

    RecordsRig()
    {
        auto opened = SociRecordsStore::openSQLite(dir.path() / "Records.sqlite");
        EXPECT_TRUE(opened.store) << opened.error;
        store = std::move(opened.store);
    }

    RecordsContext context()
    {
        return {server,
                table,
                list,
                alerts,
                scheduler,
                nullptr,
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
    PlayerListController list{server, table, scheduler, prefs, [] { return true; }};
    RecordTime now = 1000;
    std::unique_ptr<SociRecordsStore> store;
};

} // namespace vx::test
