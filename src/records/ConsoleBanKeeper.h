#pragma once

#include "base/Observers.h"
#include "platform/Scheduler.h"
#include "players/PlayerInst.h"
#include "records/RecordsContext.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace vx {

// On every refresh of the player list: records who is on the server, lifts
// the console bans that have run out, and kicks again, with the ban's
// reason, every player whose GUID has a console ban in force here. While
// this server has console bans the list is read every `watchInterval`
// whichever tab is shown, so a banned player is kicked within that time.
class ConsoleBanKeeper final {
public:
    static constexpr const char *kWatchSecondsKey = "recordsBanCheckSeconds";
    static constexpr long long kDefaultWatchSeconds = 30;
    static constexpr long long kMinimumWatchSeconds = 5;

    explicit ConsoleBanKeeper(RecordsContext context,
                              std::chrono::seconds watchInterval = std::chrono::seconds(kDefaultWatchSeconds));
    ~ConsoleBanKeeper();
    ConsoleBanKeeper(const ConsoleBanKeeper &) = delete;
    ConsoleBanKeeper &operator=(const ConsoleBanKeeper &) = delete;

    void refreshed(const std::vector<PlayerInst> &rows);
    // Lifts the bans that have run out, each recorded as an "expire" action.
    void liftExpiredBans(std::function<void()> done = {});
    // The ban list's Lift: the console stops enforcing the ban.
    void liftBan(const ConsoleBan &ban, std::function<void(RecordsResult)> done = {});
    // Asks before a Lift, naming the players and saying that a ban the
    // server keeps itself stays there.
    bool confirmLift(const std::vector<ConsoleBan> &bans);
    static constexpr const char *kLiftTitle = "Lift Console Bans";

    void setRecords(AsyncRecords *records) { m_context.records = records; }

private:
    void enforce(const std::vector<PlayerInst> &rows, const std::string &server, RecordTime now,
                 const std::vector<ConsoleBan> &bans);
    void watch();
    void armWatch();

    RecordsContext m_context;
    std::chrono::seconds m_watchInterval;
    SubscriptionId m_subscription = 0;
    TimerId m_watchTimer = kNoTimer;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace vx
