/*
 * Keeps the player table current by sending "teamstatus" and parsing the reply. A refresh either
 * waits for the reply or runs in the background, and both ways end in showReply, which replaces
 * the rows, restores the selection and notifies the listeners. Only one background read is under
 * way at a time, marked by m_backgroundRead. A refresh that is let through also restarts the
 * timer, so the interval counts from the latest one.
 */
#include "players/PlayerListController.h"

#include "platform/Preferences.h"
#include "connection/GameServer.h"
#include "players/PlayerTable.h"
#include "players/TeamStatus.h"

#include <algorithm>
#include <unordered_set>

namespace vx {

PlayerListController::PlayerListController(GameServer &server, PlayerTable &table, Scheduler &scheduler,
                                           Preferences &preferences, PlayersTabShown playersTabShown)
    : m_server(server), m_table(table), m_scheduler(scheduler), m_preferences(preferences),
      m_playersTabShown(std::move(playersTabShown))
{
}

// The timer and the posted refreshes capture this, so they must be cancelled here; a background
// reply is guarded by m_alive instead.
PlayerListController::~PlayerListController()
{
    m_scheduler.stopTimer(m_timer);
    for (const TimerId refresh : m_delayedRefreshes)
        m_scheduler.cancelPosted(refresh);
}

// More than a test: a request made while the tab is hidden is remembered for playersTabShown, and
// one that passes restarts the timer.
bool PlayerListController::mayRead()
{
    if (!m_server.isConnected())
        return false;
    if (!m_playersTabShown || !m_playersTabShown()) {
        m_readWhenShown = true;
        return false;
    }
    m_readWhenShown = false;
    // Every refresh that gets this far restarts the countdown.
    setupAutoupdatePlayerTimer();
    return true;
}

void PlayerListController::updatePlayerList()
{
    if (mayRead())
        showReply(m_server.sendCommand("teamstatus"));
}

void PlayerListController::updatePlayerListInBackground()
{
    // The running read is checked first, so a request dropped for that reason neither restarts the
    // countdown nor marks a read as owed.
    if (m_backgroundRead || !mayRead())
        return;
    readInBackground();
}

void PlayerListController::updatePlayerListWhicheverTab()
{
    if (m_backgroundRead || !m_server.isConnected())
        return;
    setupAutoupdatePlayerTimer();
    readInBackground();
}

void PlayerListController::readInBackground()
{
    m_backgroundRead = true;
    m_server.sendCommandInBackground("teamstatus", [this, alive = std::weak_ptr<int>(m_alive)](const RConReply &reply) {
        // The reply can arrive after the controller is gone, so no member may be touched before
        // this check.
        if (!alive.lock())
            return;
        // Cleared before showReply, so a listener it notifies can start another background read.
        m_backgroundRead = false;
        // A silent server moves the next try back.
        if (!m_server.isAnswering() && isAutoUpdateTimerRunning())
            setupAutoupdatePlayerTimer();
        showReply(reply);
    });
}

void PlayerListController::playersTabShown()
{
    if (m_readWhenShown)
        updatePlayerListInBackground();
}

void PlayerListController::showReply(const RConReply &reply)
{
    // A failed reply leaves the old rows and selection in place and notifies nobody.
    if (!reply.ok())
        return;
    // Taken before showRows replaces the rows the selection refers to.
    const std::vector<PlayerInst> selected = m_table.selectedRows();
    std::vector<PlayerInst> rows = parseTeamStatus(reply.text);
    const std::vector<std::size_t> reselect = rowsToReselect(rows, selected);
    m_table.showRows(rows, reselect);
    m_refreshed.notify(rows);
}

void PlayerListController::clear() { m_table.showRows({}, {}); }

void PlayerListController::updatePlayerListAfter(std::chrono::milliseconds delay)
{
    // The id is known only once posted; the work runs later on this thread.
    auto id = std::make_shared<TimerId>(kNoTimer);
    *id = m_scheduler.postDelayed(delay, [this, id] {
        // Forgotten first, so the set holds only refreshes that have yet to run.
        m_delayedRefreshes.erase(*id);
        updatePlayerListInBackground();
    });
    m_delayedRefreshes.insert(*id);
}

std::vector<std::size_t> PlayerListController::rowsToReselect(const std::vector<PlayerInst> &rows,
                                                              const std::vector<PlayerInst> &previouslySelected)
{
    std::vector<std::size_t> result;
    if (previouslySelected.empty())
        return result;
    std::unordered_set<std::string> keys;
    keys.reserve(previouslySelected.size());
    for (const auto &row : previouslySelected)
        keys.insert(row.selectionKey());
    // Rows are matched by key, not position: a selected player who moves from row 0 to row 2 gives
    // {2}, and one who left gives nothing.
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (keys.count(rows[i].selectionKey()) != 0)
            result.push_back(i);
    return result;
}

void PlayerListController::setupAutoupdatePlayerTimer()
{
    m_scheduler.stopTimer(m_timer);
    m_timer = kNoTimer;
    if (!autoUpdateEnabled())
        return;
    const std::chrono::seconds interval(timerSeconds());
    // Repeating, so a tick that is dropped because the tab is hidden or a read is running does not
    // end the updates.
    m_timer = m_scheduler.startTimer(interval, true, [this] { updatePlayerListInBackground(); });
}

void PlayerListController::autoupdatePlayerChanged(bool enabled)
{
    m_preferences.setBool(kAutoUpdateKey, enabled);
    setupAutoupdatePlayerTimer();
}

void PlayerListController::autoupdatePlayerTimeChanged(long long seconds)
{
    m_preferences.setInt(kAutoUpdateTimeKey, seconds);
    setupAutoupdatePlayerTimer();
}

bool PlayerListController::autoUpdateEnabled() const
{
    return m_preferences.boolValue(kAutoUpdateKey);
}

long long PlayerListController::autoUpdateSeconds() const
{
    // Limited on reading, as the setting is stored unchecked.
    return std::clamp(m_preferences.intValue(kAutoUpdateTimeKey), kMinimumIntervalSeconds, kMaximumIntervalSeconds);
}

long long PlayerListController::timerSeconds() const
{
    // Taking the larger value means that a silent server never shortens a longer interval the user
    // chose.
    return m_server.isAnswering() ? autoUpdateSeconds() : std::max(autoUpdateSeconds(), kSilentServerIntervalSeconds);
}

bool PlayerListController::isAutoUpdateTimerRunning() const
{
    return m_timer != kNoTimer && m_scheduler.isTimerActive(m_timer);
}

} // namespace vx
