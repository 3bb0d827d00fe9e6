#pragma once

#include "base/Observers.h"
#include "records/RecordTypes.h"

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
    // Reads on the records thread; the answer is shown unless asked again since.
    template <typename T>
    void ask(std::uint64_t &counter, std::function<T(RecordsStore &)> work, Observers<const T &> &shown);
    void readBans();
    void failed(const RecordsResult &result);
    void recordsStatusChanged(const RecordsStatus &status);

    AsyncRecords *m_records;
    ConsoleBanKeeper &m_keeper;
    RecordClock m_clock;
    std::uint64_t m_searchJob = 0;
    std::uint64_t m_playerActionsJob = 0;
    std::uint64_t m_bansJob = 0;
    std::uint64_t m_actionsJob = 0;
    std::string m_readError;
    SubscriptionId m_statusSubscription = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace vx
