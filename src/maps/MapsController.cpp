/*
 * Reads the server's map, gametype and rotation into the Maps tab and sends the map commands. Each
 * refresh fills a Reading from replies, the cache or both and hands it to show, which updates the
 * view together with m_gametype and m_rows. A command holds a MapCommandRun while it waits, so a
 * second one returns early, and a successful command ends with a fresh read. The timer uses the
 * background path, whose reply also decides whether the timer's interval has to change.
 */
#include "maps/MapsController.h"

#include "connection/CommandOutcome.h"
#include "connection/GameServer.h"
#include "maps/MapNames.h"
#include "maps/MapsView.h"
#include "maps/RotationSet.h"
#include "platform/Alerts.h"
#include "platform/Preferences.h"
#include "rotations/CoDMapRotation.h"

#include <algorithm>
#include <string_view>

namespace vx {

MapsController::MapsController(GameServer &server, const MapNames &names, MapsView &view, Alerts &alerts,
                               Scheduler &scheduler, Preferences &preferences)
    : m_server(server), m_names(names), m_view(view), m_alerts(alerts), m_scheduler(scheduler),
      m_preferences(preferences)
{
}

// The timer's callback holds a plain `this`, so the timer has to stop before the members go. A
// background reply still under way is held off by m_alive instead.
MapsController::~MapsController() { stopMapTimer(); }

// Marks the map commands as running for as long as one of them goes on.
class MapsController::MapCommandRun final {
public:
    // Runs must not nest: the end of an inner one would clear the flag and switch the commands on
    // while the outer one still waits. Callers therefore test m_mapCommandRunning before they make
    // one. The destructor covers their early returns.
    explicit MapCommandRun(MapsController &maps) : m_maps(maps)
    {
        m_maps.m_mapCommandRunning = true;
        m_maps.m_view.setMapCommandsEnabled(false);
    }
    ~MapCommandRun()
    {
        m_maps.m_mapCommandRunning = false;
        m_maps.m_view.setMapCommandsEnabled(true);
    }
    MapCommandRun(const MapCommandRun &) = delete;
    MapCommandRun &operator=(const MapCommandRun &) = delete;

private:
    MapsController &m_maps;
};

std::vector<std::string> MapsController::Reading::asks() const
{
    std::vector<std::string> names;
    // The rotation needs the gametype too, because entries before its first "gametype" word take
    // the current one. With kRotation alone (4) the list is g_gametype, sv_mapRotation and
    // sv_mapRotationCurrent; kShown (7) adds mapname.
    if (bits & (kGametype | kRotation))
        names.emplace_back("g_gametype");
    if (bits & kMap)
        names.emplace_back("mapname");
    if (bits & kRotation) {
        names.emplace_back("sv_mapRotation");
        names.emplace_back("sv_mapRotationCurrent");
    }
    return names;
}

void MapsController::Reading::take(const std::vector<std::string> &names, const std::vector<RConReply> &answers)
{
    // Answers belong to names by position. When there are fewer answers, the remaining names get
    // no entry, which show treats as not read.
    for (std::size_t i = 0; i < names.size() && i < answers.size(); ++i)
        replies[names[i]] = answers[i];
}

void MapsController::updateMapList(unsigned bits)
{
    if (!m_server.isConnected())
        return;
    // Every read in one request: one slot of the server's, not four.
    Reading reading{bits, {}, {}};
    const auto names = reading.asks();
    reading.take(names, m_server.sendCommands(names));
    show(reading);
}

void MapsController::updateMapListFromCache(unsigned bits)
{
    if (!m_server.isConnected())
        return;
    Reading reading{bits, {}, {}};
    std::vector<std::string> missing;
    for (const auto &name : reading.asks()) {
        // Colour codes go here because show returns cached values as they are; only replies pass
        // through parseMapResponse.
        if (const auto value = m_server.dvarValue(name))
            reading.cached[name] = stringByStrippingColorCodes(*value);
        else
            missing.push_back(name);
    }
    if (!missing.empty())
        reading.take(missing, m_server.sendCommands(missing));
    show(reading);
}

void MapsController::updateMapListInBackground(unsigned bits)
{
    if (!m_server.isConnected() || m_backgroundRead)
        return;
    // Cleared only when the reply arrives, so timer ticks during a slow exchange are dropped, not
    // queued. The direct refreshes do not look at this flag.
    m_backgroundRead = true;
    auto reading = std::make_shared<Reading>(Reading{bits, {}, {}});
    const auto names = reading->asks();
    // The reply can come after the controller is gone, so the weak pointer is tested before any
    // member is touched. The callback shares the Reading and copies the names, since both must
    // outlast this call.
    m_server.sendCommandsInBackground(names, [this, alive = std::weak_ptr<int>(m_alive), reading,
                                              names](const std::vector<RConReply> &replies) {
        if (!alive.lock())
            return;
        reading->take(names, replies);
        m_backgroundRead = false;
        show(*reading);
        retime();
    });
}

void MapsController::show(const Reading &reading)
{
    // The value a query read; none when it failed or was not asked.
    const auto read = [&reading](const char *dvar) -> std::optional<std::string> {
        if (const auto cached = reading.cached.find(dvar); cached != reading.cached.end())
            return cached->second;
        const auto reply = reading.replies.find(dvar);
        if (reply == reading.replies.end() || !reply->second.ok())
            return std::nullopt;
        return parseMapResponse(reply->second.text);
    };
    bool complete = true;
    // The gametype comes first because m_gametype feeds the rotation rows below. If its query
    // failed, the rows are built with the last known one and the values are marked as old.
    if (reading.bits & (kGametype | kRotation)) {
        if (const auto value = read("g_gametype")) {
            m_gametype = m_names.gametypeNameForDvar(*value);
            m_view.showCurrentGametype(m_gametype);
        } else {
            complete = false;
        }
    }
    if (reading.bits & kMap) {
        if (const auto value = read("mapname"))
            m_view.showCurrentMap(m_names.mapNameForDvar(*value));
        else
            complete = false;
    }
    if (reading.bits & kRotation) {
        const auto rotation = read("sv_mapRotation");
        const auto remaining = read("sv_mapRotationCurrent");
        // The rows go in before the next map is worked out, as showNextMap falls back to m_rows.
        // If only the remaining part failed, the rows are new but the next map's label keeps its
        // last value.
        if (rotation)
            showRows(readServerRotation(*rotation, m_gametype, m_names));
        if (rotation && remaining)
            showNextMap(*remaining);
        complete = complete && rotation && remaining;
    }
    m_view.showValuesOld(!complete);
}

void MapsController::showRows(std::vector<ServerRotationRow> rows)
{
    m_rows = std::move(rows);
    m_view.showServerRotation(m_rows);
}

void MapsController::showNextMap(const std::string &remaining)
{
    // The server rotates to the first "map" of what remains, or starts the
    // rotation again when nothing does.
    const auto rest = readServerRotation(remaining, m_gametype, m_names);
    // If A and B remain, the label names A. If nothing remains and m_rows starts with C, it names
    // C. With both empty the label is cleared.
    const auto &from = rest.empty() ? m_rows : rest;
    m_view.showNextMap(from.empty() ? std::string() : from.front().map + " (" + from.front().gametype + ")");
}

long long MapsController::autoupdateSeconds() const
{
    // A stored 2 gives 5 seconds, and 100000 gives 86400.
    return std::clamp(m_preferences.intValue(kAutoupdateMapsIntervalKey), kMinimumIntervalSeconds,
                      kMaximumIntervalSeconds);
}

long long MapsController::timerSeconds() const
{
    // With a preference of 10 a silent server is tried every 30 seconds; with 60 it stays at 60.
    return m_server.isAnswering() ? autoupdateSeconds() : std::max(autoupdateSeconds(), kSilentServerIntervalSeconds);
}

void MapsController::autoupdateMapsChanged()
{
    // Stopping first keeps a restart from leaving two timers running, and leaves none when the
    // preference is off.
    stopMapTimer();
    if (!m_preferences.boolValue(kAutoupdateMapsKey))
        return;
    m_timerSeconds = timerSeconds();
    m_timer = m_scheduler.startTimer(std::chrono::seconds(m_timerSeconds), true,
                                     [this] { updateMapListInBackground(kShown); });
}

void MapsController::retime()
{
    // A restart begins the wait anew, so it happens only when the length differs. A 10 second
    // timer moves to 30 once the server falls silent, and back to 10 when it answers again.
    if (isMapTimerRunning() && timerSeconds() != m_timerSeconds)
        autoupdateMapsChanged();
}

void MapsController::stopMapTimer()
{
    if (m_timer != kNoTimer)
        m_scheduler.stopTimer(m_timer);
    m_timer = kNoTimer;
}

bool MapsController::isMapTimerRunning() const { return m_timer != kNoTimer && m_scheduler.isTimerActive(m_timer); }

void MapsController::runMapCommand(const std::string &command)
{
    if (m_mapCommandRunning)
        return;
    // Lives to the end of the function, so the commands stay off during the refresh as well.
    const MapCommandRun run(*this);
    const RConReply reply = m_server.sendCommand(command);
    if (reply.ok())
        updateMapList(kShown);
    else
        showCommandFailure(m_alerts, returnedAnErrorText(command, reply));
}

void MapsController::restartMapButtonPressed() { runMapCommand("map_restart"); }
void MapsController::fastRestartMapButtonPressed() { runMapCommand("fast_restart"); }
void MapsController::startNextMapButtonPressed() { runMapCommand("map_rotate"); }

bool MapsController::setOrAlert(const std::string &dvar, const std::string &value)
{
    const RConReply reply = m_server.setDvar(dvar, value);
    if (reply.ok())
        return true;
    showCommandFailure(m_alerts, returnedAnErrorText(dvar, reply));
    return false;
}

void MapsController::loadMapButtonPressed(const std::string &gametype, const std::string &map)
{
    const auto gametypeDvar = m_names.gametypeDvarForName(gametype);
    const auto mapDvar = m_names.mapDvarForName(map);
    if (!gametypeDvar || !mapDvar || m_mapCommandRunning)
        return; // the tab offers only catalog names
    const MapCommandRun run(*this);
    // Ending here keeps the map from being loaded under a gametype that was not chosen.
    if (!setOrAlert("g_gametype", *gametypeDvar))
        return;
    // The server has taken the gametype by now, so it is kept and shown even if the map command
    // fails.
    m_gametype = gametype;
    m_view.showCurrentGametype(gametype);
    const RConReply reply = m_server.sendCommand("map " + *mapDvar);
    if (!reply.ok()) {
        showCommandFailure(m_alerts, returnedAnErrorText("map", reply));
        return;
    }
    m_view.showCurrentMap(map);
    updateMapList(kShown);
}

void MapsController::setBuiltRotationButtonPressed(const std::vector<MapRotationInst> &entries)
{
    const BuiltRotation built = buildRotationText(entries, m_names);
    // Entries the catalogs cannot name get their alert even while another command runs; a rotation
    // without such entries is then dropped silently.
    if (built.unknown.empty() && m_mapCommandRunning)
        return;
    if (auto refusal = rotationSetRefusal(built, password())) {
        m_alerts.showAlert(kRotationSetFailedTitle, *refusal);
        return;
    }
    const MapCommandRun run(*this);
    // Clears m_rows as well as the view, so after a step without an answer there is no old
    // rotation left to copy to the builder.
    showRows({});
    const RotationSetOutcome outcome = sendRotation(m_server, built.text);
    if (!outcome.ok()) {
        showCommandFailure(m_alerts, returnedAnErrorText(outcome.failedStep, outcome.reply));
        // A server that refused a step answers and still holds a rotation:
        // read it back rather than leave the rows empty. A silent one is not
        // asked.
        if (!outcome.reply.refused)
            return;
    }
    updateMapList(kEverything);
}

void MapsController::copyCurrentMapRotationToBuilderButtonPressed(CoDMapRotation &store)
{
    // The rows are copied when the store calls back, so they are those of that moment, not of the
    // button press. This controller and the store must both still exist then.
    store.saveUnsavedChanges([this, &store] {
        // The edits were saved or let go; the copied rows mark the list anew.
        store.clearEditingList();
        store.setUnsavedChanges(false);
        for (const auto &row : m_rows)
            store.addToRotationMap(row.map, row.gametype);
    });
}

std::string MapsController::password() const { return m_server.dvarValue("rcon_password").value_or(""); }

MapsController::SetRequestSize MapsController::setRequestSize(const std::vector<MapRotationInst> &entries) const
{
    const BuiltRotation built = buildRotationText(entries, m_names);
    SetRequestSize size;
    size.unknownEntries = built.unknown.size();
    // Both set requests carry the same text but names of different length, so each is measured and
    // the largest count wins.
    for (const RotationSetRequest &request : rotationSetRequests(password(), built.text))
        size.longest = std::max(size.longest, request.bytes);
    return size;
}

} // namespace vx
