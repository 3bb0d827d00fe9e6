#pragma once

#include "maps/MapRotationText.h"
#include "platform/Scheduler.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vx {

class Alerts;
class CoDMapRotation;
class GameServer;
class MapNames;
class MapsView;
class Preferences;

// The Maps tab: what the server plays and its rotation read from its dvars,
// the map commands, the map refresh timer, and the builder that sets the
// editing list as the server's rotation or copies the server's back.
class MapsController final {
public:
    // What updateMapList reads.
    enum Bits : unsigned {
        kGametype = 1,
        kMap = 2,
        kRotation = 4, // with the gametype it starts from, and the next map
        kCurrent = kGametype | kMap,
        // What the tab shows; the next map moves with every map change.
        kShown = kCurrent | kRotation,
        kEverything = 255,
    };

    static constexpr const char *kAutoupdateMapsKey = "autoupdateMaps";
    static constexpr const char *kAutoupdateMapsIntervalKey = "autoupdateMapsInterval";
    // As for the player list: shorter intervals only keep the server busy.
    static constexpr long long kMinimumIntervalSeconds = 5;
    static constexpr long long kMaximumIntervalSeconds = 86400;
    // While the server does not answer, the timer tries no more often.
    static constexpr long long kSilentServerIntervalSeconds = 30;

    MapsController(GameServer &server, const MapNames &names, MapsView &view, Alerts &alerts, Scheduler &scheduler,
                   Preferences &preferences);
    ~MapsController();
    MapsController(const MapsController &) = delete;
    MapsController &operator=(const MapsController &) = delete;

    // Refreshes never alert; their failures show only in the console. What
    // could not be read keeps its last value, marked as old; after a query
    // the server left unanswered nothing more is asked.
    void updateMapList(unsigned bits);
    // The same from what the connection's cache holds (after a connect the
    // handshake read every one); only what it lacks is read.
    void updateMapListFromCache(unsigned bits);
    // The same refresh for what the timer starts: the exchange runs in the
    // background and the tab follows once it is in. One at a time.
    void updateMapListInBackground(unsigned bits);
    void refreshCurrentMapButtonPressed() { updateMapList(kShown); }

    // (Re)starts or stops the map timer from the preferences.
    void autoupdateMapsChanged();
    void stopMapTimer();
    bool isMapTimerRunning() const;
    long long autoupdateSeconds() const;

    // Each map command that the server took is followed by a refresh of
    // what the tab shows. While one runs the view's map commands are off and
    // another is not started.
    void restartMapButtonPressed();
    void fastRestartMapButtonPressed();
    void startNextMapButtonPressed();
    // Sets the gametype, then loads the map; both by display name.
    void loadMapButtonPressed(const std::string &gametype, const std::string &map);

    // Writes the entries as the server's rotation and rotates to it. An entry
    // the catalogs cannot name refuses the whole rotation with an alert: the
    // server would fail on it at the next rotation. So does a request of the
    // three that would not fit the exchange's limit, before any is sent.
    void setBuiltRotationButtonPressed(const std::vector<MapRotationInst> &entries);
    // Settles the store's unsaved changes, then replaces its editing list
    // with the server's rotation as last read.
    void copyCurrentMapRotationToBuilderButtonPressed(CoDMapRotation &store);

    // What Set would send for `entries`: the bytes of its longest request
    // (kRequestLimit is the limit) and how many entries the catalogs cannot
    // name (left out of the count; Set refuses them).
    struct SetRequestSize {
        std::size_t longest = 0;
        std::size_t unknownEntries = 0;
    };
    SetRequestSize setRequestSize(const std::vector<MapRotationInst> &entries) const;

    const std::vector<ServerRotationRow> &serverRotation() const { return m_rows; }
    bool isMapCommandRunning() const { return m_mapCommandRunning; }

private:
    // The password the server holds, as the cache has it.
    std::string password() const;
    // The replies of one refresh, by dvar.
    struct Reading {
        unsigned bits = 0;
        std::map<std::string, RConReply> replies;
        // Values taken from the cache instead, colour codes removed.
        std::map<std::string, std::string> cached;
        // What it reads, in order.
        std::vector<std::string> asks() const;
        void take(const std::vector<std::string> &names, const std::vector<RConReply> &answers);
    };
    class MapCommandRun;

    void show(const Reading &reading);
    // The timer's interval follows whether the server answers.
    void retime();
    long long timerSeconds() const;
    void runMapCommand(const std::string &command);
    bool setOrAlert(const std::string &dvar, const std::string &value);
    void showRows(std::vector<ServerRotationRow> rows);
    void showNextMap(const std::string &remaining);

    GameServer &m_server;
    const MapNames &m_names;
    MapsView &m_view;
    Alerts &m_alerts;
    Scheduler &m_scheduler;
    Preferences &m_preferences;
    TimerId m_timer = kNoTimer;
    long long m_timerSeconds = 0;
    std::string m_gametype; // as last shown
    std::vector<ServerRotationRow> m_rows;
    bool m_mapCommandRunning = false;
    bool m_backgroundRead = false;
    // Background replies find out through it whether we are still there.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

} // namespace vx
