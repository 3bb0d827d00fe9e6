/*
 * Wraps a SQLite store so that a test can make it fail, stall or count calls while other code owns
 * it. The opener builds such a store for each successful open, and all of them refer to one
 * StoreSwitches object that stays with the test. Most data calls pass through writing() or
 * reading(), which consult the switches first and reach the real store only when none of them
 * objects. The outcome is kept in m_last, so lastResult() reports simulated failures and real ones
 * alike.
 */
#pragma once

#include "records/AsyncRecords.h"
#include "records/SociRecordsStore.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

namespace vx::test {

// What the test turns on and off under a store it does not hold: every call
// slowed, the database gone (every call fails as a lost connection does),
// writes refused as on a read-only file, opening refused.
struct StoreSwitches {
    // Also read by the opener, so while this is set a new attempt to open fails as well as the
    // calls on a store already open.
    std::atomic<bool> down{false};
    std::atomic<bool> readOnly{false};
    std::atomic<bool> openFails{false};
    std::atomic<bool> refuse{false}; // writes refused as a broken constraint is
    std::atomic<bool> liftedAlready{false}; // every ban lifted by another console just before
    // Slept on the calling thread before the call goes on; zero means no sleep at all.
    std::atomic<int> delayMs{0};
    // Counts attempts, so an open that is refused is counted too.
    std::atomic<int> opened{0};
    // Raised before the down check, so a search that fails is counted as well.
    std::atomic<int> searches{0};
    // Calls made on the thread the switches were made on (the test's main).
    const std::thread::id mainThread = std::this_thread::get_id();
    // Raised in gone() only; calls that return before it or bypass it, such as notice(), leave
    // this unchanged.
    std::atomic<int> callsOnMain{0};
};

// A SQLite store behind the switches.
class FlakyStore final : public RecordsStore {
public:
    static constexpr const char *kGone = "server closed the connection unexpectedly";

    // Takes over the store but only refers to the switches, which must outlive this object.
    FlakyStore(std::unique_ptr<SociRecordsStore> store, StoreSwitches &switches)
        : m_store(std::move(store)), m_switches(switches)
    {
    }

    RecordsResult recordRefresh(const std::string &server, const std::vector<PlayerSighting> &players,
                                RecordTime now) override
    {
        return writing([&] { return m_store->recordRefresh(server, players, now); });
    }
    RecordsResult recordAction(const ActionRecord &action) override
    {
        return writing([&] { return m_store->recordAction(action); });
    }
    std::vector<ActionRecord> actions(const ActionFilter &filter) override
    {
        return reading<std::vector<ActionRecord>>([&] { return m_store->actions(filter); });
    }
    std::int64_t countActions(const ActionFilter &filter) override
    {
        return reading<std::int64_t>([&] { return m_store->countActions(filter); });
    }
    std::vector<PlayerRecord> searchPlayers(const std::string &text, int limit) override
    {
        ++m_switches.searches;
        return reading<std::vector<PlayerRecord>>([&] { return m_store->searchPlayers(text, limit); });
    }
    RecordsResult addBan(ConsoleBan &ban) override
    {
        return writing([&] { return m_store->addBan(ban); });
    }
    RecordsResult liftBan(std::int64_t id, const std::string &by, RecordTime now) override
    {
        // Answered ahead of writing(), so there is no delay, no count on the main thread and no
        // change to the stored ban.
        if (m_switches.liftedAlready)
            return m_last = RecordsResult::failure(kBanLiftedAlready);
        return writing([&] { return m_store->liftBan(id, by, now); });
    }
    std::vector<ConsoleBan> activeBans(const std::string &server, RecordTime now) override
    {
        return reading<std::vector<ConsoleBan>>([&] { return m_store->activeBans(server, now); });
    }
    std::vector<ConsoleBan> liftExpiredBans(RecordTime now) override
    {
        // This returns rows and so goes through reading(), which doesn't look at readOnly, yet
        // lifting bans writes. The refusal is therefore made here, and the caller tells it from
        // "nothing expired" by lastResult().
        if (m_switches.readOnly) {
            m_last = RecordsResult::away("attempt to write a readonly database");
            return {};
        }
        return reading<std::vector<ConsoleBan>>([&] { return m_store->liftExpiredBans(now); });
    }
    RecordsResult recordServerRead(const ServerReadRecord &read) override
    {
        return writing([&] { return m_store->recordServerRead(read); });
    }
    std::vector<ServerReadRecord> serverHistory(const std::string &server, RecordTime from, RecordTime to) override
    {
        return reading<std::vector<ServerReadRecord>>([&] { return m_store->serverHistory(server, from, to); });
    }
    int schemaVersion() override { return m_store->schemaVersion(); }
    // Answers from m_last and not from the inner store, which knows nothing of a failure made up
    // by the switches.
    RecordsResult lastResult() const override { return m_last; }
    std::string notice() const override { return m_store->notice(); }
    RecordsResult checkWritable() override
    {
        return writing([&] { return m_store->checkWritable(); });
    }

private:
    // Counts and delays come before the down check, so a call to a lost database is slow and
    // counted too. When it returns true, m_last already holds the failure for the caller to pass
    // on.
    bool gone()
    {
        if (std::this_thread::get_id() == m_switches.mainThread)
            ++m_switches.callsOnMain;
        if (const int ms = m_switches.delayMs)
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        if (m_switches.down)
            m_last = RecordsResult::away(kGone);
        return m_switches.down;
    }
    // The order decides which failure wins when several switches are set: lost connection, then
    // read-only, then refused. The work runs only when all three let it through.
    template <typename Work> RecordsResult writing(Work &&work)
    {
        if (gone())
            return m_last;
        if (m_switches.readOnly)
            return m_last = RecordsResult::away("attempt to write a readonly database");
        if (m_switches.refuse)
            return m_last = RecordsResult::failure("CHECK constraint failed: actions");
        return m_last = work();
    }
    // A lost connection gives a value-initialised T, an empty list or a count of 0, which looks
    // like a real answer until lastResult() is read.
    template <typename T, typename Work> T reading(Work &&work)
    {
        if (gone())
            return {};
        T value = work();
        // Reads return rows and no result, so the inner store's own result is fetched right after
        // the work, before another call can replace it.
        m_last = m_store->lastResult();
        return value;
    }

    std::unique_ptr<SociRecordsStore> m_store;
    StoreSwitches &m_switches;
    RecordsResult m_last;
};

// An opener of flaky stores on `file`.
inline AsyncRecords::Opener flakyOpener(std::filesystem::path file, StoreSwitches &switches)
{
    // The path is copied and the switches are held by reference, so the opener may be called again
    // and again, but not after the switches are gone.
    return [file, &switches] {
        ++switches.opened;
        if (switches.openFails || switches.down)
            return AsyncRecords::OpenAttempt{nullptr, "could not connect to server", {}, false};
        auto opened = SociRecordsStore::openSQLite(file);
        return AsyncRecords::OpenAttempt{std::make_unique<FlakyStore>(std::move(opened.store), switches),
                                         opened.error, {}, false};
    };
}

} // namespace vx::test
