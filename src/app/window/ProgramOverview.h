#pragma once

#include <functional>
#include <memory>
#include <set>
#include <string>

class QWidget;

namespace vx {

class DesktopNotifier;
class FleetCommands;
class MainWindow;
class ServerHistoryChart;
class ServerOverview;
class ServerOverviewWindow;
class TaskServers;
struct SharedParts;

// The Server Overview as the program builds it, once for every window: the
// reads of every saved server (each kept in the records, the players of
// each handed to the console's bans for every server), the notices on the
// desktop, the window with the chart of the selected server's day and the
// commands to the selected servers; and every saved server's scheduled
// tasks, named to them from the reads.
class ProgramOverview final {
public:
    struct Hooks {
        // Opens a window on a saved server, or brings forward the one on it.
        std::function<bool(const std::string &label)> openServer;
        // The servers ("address:port") a window is connected to: their own
        // ban keepers see to them.
        std::function<std::set<std::string>()> connectedServers;
    };

    ProgramOverview(SharedParts &shared, DesktopNotifier &notifier, Hooks hooks);
    ~ProgramOverview();
    ProgramOverview(const ProgramOverview &) = delete;
    ProgramOverview &operator=(const ProgramOverview &) = delete;

    // Server > Server Overview (Ctrl+1) in that window's Server menu.
    void addMenuItem(MainWindow &window);
    // Starts the reads; shows the window when the preference asks for it.
    void start();
    void show();
    // When the last console window has closed: the program ends with it.
    void close();
    void preferenceChanged(const std::string &key);

    ServerOverview &overview();
    // None until first shown.
    ServerOverviewWindow *window();
    ServerHistoryChart *chart();
    FleetCommands *commands();
    // Every saved server's scheduled tasks, run whether a window is open on
    // the server or not.
    TaskServers &tasks();

private:
    struct Parts;
    std::unique_ptr<Parts> m_parts;
};

} // namespace vx
