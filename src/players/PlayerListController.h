#pragma once

#include "base/Observers.h"
#include "platform/Scheduler.h"
#include "players/PlayerInst.h"

#include <functional>
#include <memory>
#include <set>
#include <vector>

namespace vx {

class GameServer;
class PlayerTable;
class Preferences;

// Keeps the Players tab's list in step with the server: on demand, on a
// repeating timer the administrator can switch on, and after player commands.
class PlayerListController final {
public:
    // Whether the tab view shows the "Players" tab right now.
    using PlayersTabShown = std::function<bool()>;

    static constexpr const char *kAutoUpdateKey = "autoUpdatePlayers";
    static constexpr const char *kAutoUpdateTimeKey = "autoUpdatePlayersTime";
    // Shorter intervals would keep the server busy answering teamstatus.
    static constexpr long long kMinimumIntervalSeconds = 5;
    // A day; keeps the timer's milliseconds far from overflowing.
    static constexpr long long kMaximumIntervalSeconds = 86400;

    PlayerListController(GameServer &server, PlayerTable &table, Scheduler &scheduler, Preferences &preferences,
                         PlayersTabShown playersTabShown);
    ~PlayerListController();
    PlayerListController(const PlayerListController &) = delete;
    PlayerListController &operator=(const PlayerListController &) = delete;

    // Reads "teamstatus" into the table, keeping the selection. Does nothing
    // while not connected or while another tab is shown; a failed exchange
    // leaves the rows and the selection as they were.
    void updatePlayerList();
    void refreshPlayersButtonPressed() { updatePlayerList(); }
    // The same whichever tab is shown: for the console's bans, which must
    // be kept while the administrator works elsewhere.
    void updatePlayerListWhicheverTab();
    // Empties the table and its selection without asking the server: on
    // disconnect and before a connect attempt, so no row of another server
    // stays on screen for Kick or Ban to act on. Observers are not told:
    // nothing was read.
    void clear();
    // Same as updatePlayerList, run after `delay` unless this controller is gone by then.
    void updatePlayerListAfter(std::chrono::milliseconds delay);

    // (Re)starts or stops the auto-refresh timer from the preferences.
    void setupAutoupdatePlayerTimer();
    void autoupdatePlayerChanged(bool enabled);
    void autoupdatePlayerTimeChanged(long long seconds);

    bool autoUpdateEnabled() const;
    // The interval in use: the preference, held between the two bounds.
    long long autoUpdateSeconds() const;
    bool isAutoUpdateTimerRunning() const;

    // Told after every refresh that read the server, with the rows in the
    // reply's order (already shown in the table).
    using RefreshObservers = Observers<const std::vector<PlayerInst> &>;
    RefreshObservers &refreshed() { return m_refreshed; }

    // Indices of `rows` whose selection key is among those of `previouslySelected`.
    static std::vector<std::size_t> rowsToReselect(const std::vector<PlayerInst> &rows,
                                                   const std::vector<PlayerInst> &previouslySelected);

private:
    void readPlayerList();

    GameServer &m_server;
    PlayerTable &m_table;
    Scheduler &m_scheduler;
    Preferences &m_preferences;
    PlayersTabShown m_playersTabShown;
    TimerId m_timer = kNoTimer;
    // Delayed refreshes not yet run; cancelled when we go.
    std::set<TimerId> m_delayedRefreshes;
    RefreshObservers m_refreshed;
};

} // namespace vx
