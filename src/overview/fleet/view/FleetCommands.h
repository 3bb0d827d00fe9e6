#pragma once

#include "overview/fleet/FleetRun.h"
#include "servers/SavedServer.h"

#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QLineEdit;
class QWidget;

namespace vx {

class CoDMapRotation;
class FleetRunSheet;
class MapNames;

// The overview's commands to the servers selected in it, each in a sheet on
// the overview's window: Send Message, Run Command, Load Config and Set Map
// Rotation. Every server is looked up by its label among the saved servers
// when the command is chosen. The runs stay until they have ended, also when
// their sheet is closed before; stop the scheduler before this goes at the
// program's end, so that no server's thread waits for the main thread.
class FleetCommands final {
public:
    FleetCommands(QWidget *window, FleetParts &parts, std::function<SavedServerList()> savedServers,
                  CoDMapRotation &mapRotations, const MapNames &mapNames);
    ~FleetCommands();
    FleetCommands(const FleetCommands &) = delete;
    FleetCommands &operator=(const FleetCommands &) = delete;

    void sendMessage(const std::vector<std::string> &labels);
    void runCommand(const std::vector<std::string> &labels);
    void loadConfig(const std::vector<std::string> &labels);
    void setMapRotation(const std::vector<std::string> &labels);

    // The sheet opened last, while it is open.
    FleetRunSheet *openSheet() const { return m_lastSheet; }
    // The run started last (tests).
    FleetRun *lastRun() const { return m_runs.empty() ? nullptr : m_runs.back().run.get(); }

private:
    struct Kept {
        std::unique_ptr<FleetRun> run;
        QPointer<FleetRunSheet> sheet;
    };
    using TextRefusal =
        std::function<std::optional<std::string>(const std::string &, const std::vector<FleetTarget> &)>;
    using TextRun = std::function<std::unique_ptr<FleetRun>(FleetParts &, std::vector<FleetTarget>, const std::string &)>;
    // A sheet (not yet open) whose one field is the text sent to every server.
    QLineEdit *textSheet(const std::vector<std::string> &labels, const QString &title, const QString &button,
                         const QString &field, const QString &placeholder, const TextRefusal &refusal,
                         const TextRun &made);
    FleetRunSheet *sheetFor(const QString &title, const QString &start, const std::vector<FleetTarget> &targets,
                            bool progressBars);
    // Shows the run in its sheet and starts it; drops the runs that have
    // ended and whose sheet has closed.
    void start(std::unique_ptr<FleetRun> run, FleetRunSheet *sheet);

    QPointer<QWidget> m_window;
    FleetParts &m_parts;
    std::function<SavedServerList()> m_savedServers;
    CoDMapRotation &m_mapRotations;
    const MapNames &m_mapNames;
    std::vector<Kept> m_runs;
    QPointer<FleetRunSheet> m_lastSheet;
};

} // namespace vx
