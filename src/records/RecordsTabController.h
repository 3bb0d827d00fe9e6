#pragma once

#include "base/Observers.h"
#include "records/RecordTypes.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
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
// One page of the actions log, as read.
struct ActionsPage {
    std::vector<ActionRecord> rows;
    std::size_t offset = 0; // 0: the rows shown make way; else they follow them
    // How many actions the filter holds (-1: the store cannot say); none
    // for a page after the first, whose count stands.
    std::optional<std::int64_t> total;
};

class RecordsTabController final {
public:
    // As many players as the page lists.
    static constexpr int kSearchLimit = 200;
    // The actions log is read this many rows at a time.
    static constexpr int kActionsPage = 1000;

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
    // The newest page of the filter's actions, with how many it holds.
    void reloadActions(const ActionFilter &filter);
    // The page after the `shown` rows; dropped when the filter is read
    // again before it comes.
    void moreActions(const ActionFilter &filter, std::size_t shown);
    // Every action of the filter (for the export), read on the records thread.
    using AllActionsDone = std::function<void(std::vector<ActionRecord>, RecordsResult)>;
    void readAllActions(const ActionFilter &filter, AllActionsDone done);
    // Asks first (on this thread, before anything is queued); false when
    // the administrator said no or nothing was chosen.
    bool liftBans(const std::vector<ConsoleBan> &bans, const ActionFilter &actionsFilter);

    // What the page says above its tables: why the records are not there,
    // that a read failed, or nothing.
    std::string statusText() const;

    Observers<const std::vector<PlayerRecord> &> playersFound;
    Observers<const std::vector<ActionRecord> &> playerActionsRead;
    Observers<const std::vector<ConsoleBan> &> bansRead;
    Observers<const ActionsPage &> actionsRead;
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
    std::string m_note; // what the last Lift found, until the page is read again
    SubscriptionId m_statusSubscription = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace vx
