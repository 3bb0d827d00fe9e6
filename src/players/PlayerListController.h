#pragma once

#include "base/Observers.h"
#include "platform/Scheduler.h"
#include "players/PlayerInst.h"
#include "transport/RConResult.h"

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
    // While the server does not answer, the timer tries no more often.
    static constexpr long long kSilentServerIntervalSeconds = 30;
    // A day; keeps the timer's milliseconds far from overflowing.
    static constexpr long long kMaximumIntervalSeconds = 86400;

    PlayerListController(GameServer &server, PlayerTable &table, Scheduler &scheduler, Preferences &preferences,
                         PlayersTabShown playersTabShown);
    ~PlayerListController();
    PlayerListController(const PlayerListController &) = delete;
    PlayerListController &operator=(const PlayerListController &) = delete;

    // Reads "teamstatus" into the table, keeping the selection. Does nothing
    // while not connected; while another tab is shown it reads when the tab
    // is next shown. A failed exchange leaves the rows and the selection as
    // they were.
    void updatePlayerList();
    // The same read for what a timer or the tab bar starts: its exchange
    // runs in the background and the table follows when the reply is in. One
    // at a time; a read asked for meanwhile is the one under way.
    void updatePlayerListInBackground();
    // The Players tab came into view: a read skipped while it was hidden is
    // made now.
    void playersTabShown();
    void refreshPlayersButtonPressed() { updatePlayerList(); }
    // The background read whichever tab is shown: for the console's bans,
    // which must be kept while the administrator works elsewhere.
    void updatePlayerListWhicheverTab();
    // Empties the table and its selection without asking the server: on
    // disconnect and before a connect attempt, so no row of another server
    // stays on screen for Kick or Ban to act on. Observers are not told:
    // nothing was read.
    void clear();
    // Same as updatePlayerListInBackground, run after `delay` unless this
    // controller is gone by then.
    void updatePlayerListAfter(std::chrono::milliseconds delay);

    // (Re)starts or stops the auto-refresh timer from the preferences.
    void setupAutoupdatePlayerTimer();
    void autoupdatePlayerChanged(bool enabled);
    void autoupdatePlayerTimeChanged(long long seconds);

    bool autoUpdateEnabled() const;
    // The interval in use: the preference, held between the two bounds.
    long long autoUpdateSeconds() const;
    // What the timer waits: that interval, or longer while the server is silent.
    long long timerSeconds() const;
    bool isAutoUpdateTimerRunning() const;

    // Told after every refresh that read the server, with the rows in the
    // reply's order (already shown in the table).
    using RefreshObservers = Observers<const std::vector<PlayerInst> &>;
    RefreshObservers &refreshed() { return m_refreshed; }

    // Indices of `rows` whose selection key is among those of `previouslySelected`.
    static std::vector<std::size_t> rowsToReselect(const std::vector<PlayerInst> &rows,
                                                   const std::vector<PlayerInst> &previouslySelected);

private:
    // Whether a read may go ahead now; notes a read skipped on another tab.
    bool mayRead();
    void showReply(const RConReply &reply);
    void readInBackground();

    GameServer &m_server;
    PlayerTable &m_table;
    Scheduler &m_scheduler;
    Preferences &m_preferences;
    PlayersTabShown m_playersTabShown;
    TimerId m_timer = kNoTimer;
    // Delayed refreshes not yet run; cancelled when we go.
    std::set<TimerId> m_delayedRefreshes;
    RefreshObservers m_refreshed;
    bool m_readWhenShown = false;
    bool m_backgroundRead = false;
    // Background replies find out through it whether we are still there.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

} // namespace vx
