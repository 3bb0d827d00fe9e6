#pragma once

#include "base/Observers.h"
#include "records/RecordTypes.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vx {

class AsyncRecords;
class ConsoleBanKeeper;
class RecordsStore;
struct RecordsStatus;

// The Records tab's logic: searches, a player's actions, the bans and the
// actions log, each read on the records thread and shown when it comes
// back. Every request carries a number; an answer to a request the
// administrator has gone past (typed on, chose another player) is dropped.
// The page listens to the notices below and shows the status line's text.
class RecordsTabController final {
public:
    // As many players as the page lists.
    static constexpr int kSearchLimit = 200;

    // `records` may be none: the console runs without.
    RecordsTabController(AsyncRecords *records, ConsoleBanKeeper &keeper, RecordClock clock);
    ~RecordsTabController();
    RecordsTabController(const RecordsTabController &) = delete;
    RecordsTabController &operator=(const RecordsTabController &) = delete;

    bool hasRecords() const;

    void search(const std::string &text);
    void showPlayerActions(const std::string &guid); // empty: none
    // Lifts the bans that ran out, then reads the bans and the actions.
    void reload(const ActionFilter &actionsFilter);
    void reloadActions(const ActionFilter &filter);
    void liftBans(const std::vector<ConsoleBan> &bans, const ActionFilter &actionsFilter);

    // What the page says above its tables: why the records are not there,
    // that a read failed, or nothing.
    std::string statusText() const;

    Observers<const std::vector<PlayerRecord> &> playersFound;
    Observers<const std::vector<ActionRecord> &> playerActionsRead;
    Observers<const std::vector<ConsoleBan> &> bansRead;
    Observers<const std::vector<ActionRecord> &> actionsRead;
    Observers<const std::string &> statusChanged;

private:
    // The number of the latest request of one kind; the records thread reads
    // it too, to skip a request already gone past before it starts.
    using JobCounter = std::shared_ptr<std::atomic<std::uint64_t>>;

    // Reads on the records thread; the answer is shown unless asked again since.
    template <typename T>
    void ask(JobCounter &counter, std::function<T(RecordsStore &)> work, Observers<const T &> &shown);
    void readBans();
    void failed(const RecordsResult &result);
    void recordsStatusChanged(const RecordsStatus &status);

    AsyncRecords *m_records;
    ConsoleBanKeeper &m_keeper;
    RecordClock m_clock;
    JobCounter m_searchJob = std::make_shared<std::atomic<std::uint64_t>>(0);
    JobCounter m_playerActionsJob = std::make_shared<std::atomic<std::uint64_t>>(0);
    JobCounter m_bansJob = std::make_shared<std::atomic<std::uint64_t>>(0);
    JobCounter m_actionsJob = std::make_shared<std::atomic<std::uint64_t>>(0);
    std::string m_readError;
    SubscriptionId m_statusSubscription = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace vx
