#include "maps/MapsController.h"

#include "connection/CommandOutcome.h"
#include "connection/GameServer.h"
#include "maps/MapNames.h"
#include "maps/MapsView.h"
#include "platform/Alerts.h"
#include "platform/Preferences.h"
#include "rotations/CoDMapRotation.h"

#include <algorithm>

namespace vx {

MapsController::MapsController(GameServer &server, const MapNames &names, MapsView &view, Alerts &alerts,
                               Scheduler &scheduler, Preferences &preferences)
    : m_server(server), m_names(names), m_view(view), m_alerts(alerts), m_scheduler(scheduler),
      m_preferences(preferences)
{
}

MapsController::~MapsController() { stopMapTimer(); }

std::optional<std::string> MapsController::queryValue(const std::string &dvar)
{
    const RConReply reply = m_server.sendCommand(dvar);
    if (!reply.ok())
        return std::nullopt;
    return parseMapResponse(reply.text);
}

void MapsController::updateMapList(unsigned bits)
{
    if (!m_server.isConnected())
        return;
    if (bits & (kGametype | kRotation)) {
        const auto value = queryValue("g_gametype");
        m_gametype = value ? m_names.gametypeNameForDvar(*value) : std::string();
        m_view.showCurrentGametype(m_gametype);
    }
    if (bits & kMap) {
        const auto value = queryValue("mapname");
        m_view.showCurrentMap(value ? m_names.mapNameForDvar(*value) : std::string());
    }
    if (bits & kRotation) {
        const auto value = queryValue("sv_mapRotation");
        if (!value)
            return; // the rows stay as they were
        showRows(readServerRotation(*value, m_gametype, m_names));
        showNextMap(queryValue("sv_mapRotationCurrent").value_or(""));
    }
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
    const auto &from = rest.empty() ? m_rows : rest;
    m_view.showNextMap(from.empty() ? std::string() : from.front().map + " (" + from.front().gametype + ")");
}

long long MapsController::autoupdateSeconds() const
{
    return std::clamp(m_preferences.intValue(kAutoupdateMapsIntervalKey), kMinimumIntervalSeconds,
                      kMaximumIntervalSeconds);
}

void MapsController::autoupdateMapsChanged()
{
    stopMapTimer();
    if (!m_preferences.boolValue(kAutoupdateMapsKey))
        return;
    m_timer = m_scheduler.startTimer(std::chrono::seconds(autoupdateSeconds()), true,
                                     [this] { updateMapList(kShown); });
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
    if (!gametypeDvar || !mapDvar)
        return; // the tab offers only catalog names
    if (!setOrAlert("g_gametype", *gametypeDvar))
        return;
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
    if (!built.unknown.empty()) {
        std::string text = "The map rotation was not set. The map catalog or the gametype catalog does not know "
                           "these entries:\n";
        for (const auto &entry : built.unknown)
            text += "\n" + entry.map + " (" + entry.gametype + ")";
        m_alerts.showAlert("Unable to Set Map Rotation", text);
        return;
    }
    // Every request must fit before the first goes out: a rotation set
    // without its current copy and the rotate leaves the server half set.
    for (const SetRequest &request : setRequests(built.text))
        if (request.bytes > kRequestLimit) {
            m_alerts.showAlert("Unable to Set Map Rotation",
                               "The map rotation was not set: the request that sets '" + request.name + "' takes " +
                                   std::to_string(request.bytes) + " bytes, " +
                                   std::to_string(request.bytes - kRequestLimit) + " more than the " +
                                   std::to_string(kRequestLimit) +
                                   " the server takes. Nothing was sent; remove entries to shorten it.");
            return;
        }
    showRows({});
    if (!setOrAlert("sv_mapRotation", built.text) || !setOrAlert("sv_mapRotationCurrent", built.text))
        return;
    const RConReply reply = m_server.sendCommand("map_rotate");
    if (!reply.ok()) {
        showCommandFailure(m_alerts, returnedAnErrorText("map_rotate", reply));
        return;
    }
    updateMapList(kEverything);
}

void MapsController::copyCurrentMapRotationToBuilderButtonPressed(CoDMapRotation &store)
{
    store.saveUnsavedChanges([this, &store] {
        // The edits were saved or let go; the copied rows mark the list anew.
        store.clearEditingList();
        store.setUnsavedChanges(false);
        for (const auto &row : m_rows)
            store.addToRotationMap(row.map, row.gametype);
    });
}

std::vector<MapsController::SetRequest> MapsController::setRequests(const std::string &text) const
{
    const std::string password = m_server.dvarValue("rcon_password").value_or("");
    return {{"sv_mapRotation", dvarSetRequestBytes(password, "sv_mapRotation", text)},
            {"sv_mapRotationCurrent", dvarSetRequestBytes(password, "sv_mapRotationCurrent", text)},
            {"map_rotate", commandRequestBytes(password, "map_rotate")}};
}

MapsController::SetRequestSize MapsController::setRequestSize(const std::vector<MapRotationInst> &entries) const
{
    const BuiltRotation built = buildRotationText(entries, m_names);
    SetRequestSize size;
    size.unknownEntries = built.unknown.size();
    for (const SetRequest &request : setRequests(built.text))
        size.longest = std::max(size.longest, request.bytes);
    return size;
}

} // namespace vx
