#pragma once

#include "base/Observers.h"
#include "players/PlayerInst.h"
#include "records/RecordsContext.h"

#include <cstdint>
#include <vector>

namespace vx {

// On every refresh of the player list: records who is on the server, lifts
// the console bans that have run out, and kicks again, with the ban's
// reason, every player whose GUID has a console ban in force here.
class ConsoleBanKeeper final {
public:
    explicit ConsoleBanKeeper(RecordsContext context);
    ~ConsoleBanKeeper();
    ConsoleBanKeeper(const ConsoleBanKeeper &) = delete;
    ConsoleBanKeeper &operator=(const ConsoleBanKeeper &) = delete;

    void refreshed(const std::vector<PlayerInst> &rows);
    // Lifts the bans that have run out, each recorded as an "expire" action.
    void liftExpiredBans();
    // The ban list's Lift: the console stops enforcing the ban.
    RecordsResult liftBan(const ConsoleBan &ban);
    // Asks before a Lift, naming the players and saying that a ban the
    // server keeps itself stays there.
    bool confirmLift(const std::vector<ConsoleBan> &bans);
    static constexpr const char *kLiftTitle = "Lift Console Bans";

    void setStore(RecordsStore *store) { m_context.store = store; }

private:
    RecordsContext m_context;
    SubscriptionId m_subscription = 0;
};

} // namespace vx
