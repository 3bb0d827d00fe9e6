/*
 * Tests start servers by label, pass the list made from their ports to the overview, then move the
 * clock on and wait until no read is in flight. Ports are remembered by label even after a server
 * stops, so it stays in the list and comes back at the same address. What the overview sends out,
 * as desktop notices and read records, is collected in vectors for the tests to check.
 */
#pragma once

// Several simulated servers on ephemeral ports of 127.0.0.1 and the overview
// reading them through the program's queues, on a manual clock whose wall
// time starts at 03:12:00 UTC.
#include "SimThread.h"
#include "connection/CoDServer.h"
#include "fakes/ManualScheduler.h"
#include "fakes/MemoryPreferences.h"
#include "overview/ServerOverview.h"
#include "platform/DesktopNotifier.h"
#include "records/ServerReadRecord.h"
#include "transport/ServerQueues.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <ctime>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace vx::test {

// Keeps each notice as "title: text" in order of arrival and reports success, so no real desktop
// is involved.
struct RecordedNotifier final : DesktopNotifier {
    bool notify(const std::string &title, const std::string &text) override
    {
        shown.push_back(title + ": " + text);
        return true;
    }
    std::vector<std::string> shown;
};

// Not a googletest fixture itself, so a fixture can inherit it beside ::testing::Test. The
// overview is declared after the scheduler, preferences, queues, notifier and start time it uses,
// and that order has to stay.
class OverviewRig {
public:
    using Strings = std::vector<std::string>;

    OverviewRig()
    {
        ::setenv("TZ", "UTC", 1);
        ::tzset();
        preferences.setBool(CoDServer::kPackCommandsKey, true);
        // Equals the default step of readRound, so one such call makes the next read due.
        preferences.setInt(ServerOverview::kReadSecondsKey, 60);
        overview.setRecordSink([this](const ServerReadRecord &record) { records.push_back(record); });
    }

    // A server under `label` with the password "pw", changed by `adjust`.
    void startSim(const std::string &label, const std::function<void(SimState &)> &adjust = {}, SimConfig config = {})
    {
        SimState state = SimState::makeDefault("pw");
        if (adjust)
            adjust(state);
        // Set after the caller's config is taken, so it holds for every server started here; quick
        // successive reads are not held back.
        config.rateLimit = false;
        // A label used before gets its old port again. Call stopSim first: the new server is
        // created before the assignment destroys the old one, and both would need that port.
        if (ports.count(label))
            config.port = ports[label];
        sims[label] = std::make_unique<SimThread>(config, std::move(state));
        ASSERT_TRUE(sims[label]->ok()) << sims[label]->error();
        ports[label] = sims[label]->port();
    }
    // Removes the server but not its port, so savedServers still lists it and reads to it fail.
    void stopSim(const std::string &label) { sims.erase(label); }

    // Each server gets the password "pw" unless `passwords` names another for its label, which
    // lets a test save a wrong one.
    SavedServerList savedServers(const std::map<std::string, std::string> &passwords = {}) const
    {
        SavedServerList list;
        for (const auto &[label, port] : ports) {
            const auto password = passwords.find(label);
            list[label] = {"127.0.0.1", std::to_string(port), password == passwords.end() ? "pw" : password->second};
        }
        return list;
    }

    // Moves the clock on and waits for every read it started.
    void readRound(std::chrono::milliseconds step = std::chrono::seconds(60))
    {
        scheduler.advance(step);
        ASSERT_TRUE(scheduler.settle([this] { return overview.readsInFlight() == 0; }));
    }

    // The row is dereferenced unchecked, so the label has to be one the overview knows.
    std::string state(const std::string &label) const { return overviewStateText(*overview.row(label)); }
    Strings loggedNotices() const
    {
        Strings texts;
        for (const auto &notice : overview.notices())
            texts.push_back(notice.text);
        return texts;
    }

    ManualScheduler scheduler;
    MemoryPreferences preferences;
    ServerQueues queues;
    RecordedNotifier notifier;
    // 2026-12-19 03:12:00 UTC.
    const std::chrono::system_clock::time_point wallStart = std::chrono::system_clock::from_time_t(1797649920);
    // The wall time is derived from the same manual clock as the timers: advancing by 60 seconds
    // makes it 03:13:00.
    ServerOverview overview{scheduler, preferences, queues, queues.exchange(), notifier,
                            [this] { return wallStart + scheduler.now(); }};
    std::vector<ServerReadRecord> records;
    std::map<std::string, std::unique_ptr<SimThread>> sims;
    std::map<std::string, std::uint16_t> ports;
};

} // namespace vx::test
