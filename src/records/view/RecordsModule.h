#pragma once

#include "modules/WindowModule.h"
#include "records/ActionLogExport.h"
#include "records/CheckedPlayerActions.h"
#include "records/ConsoleBanKeeper.h"
#include "records/ReasonPresets.h"
#include "records/AsyncRecords.h"
#include "records/RecordsTabController.h"

#include <QMetaObject>

#include <functional>
#include <memory>
#include <string>

namespace vx {

class Alerts;
class Paths;
class PlayerActionSheet;
class PlayersModule;
class Preferences;
class Scheduler;
class RecordsView;
struct ModuleServices;

// The console's records store, one for the whole program: opened at start on
// the records thread from what the preferences say (and opened again when it
// goes away).
std::unique_ptr<AsyncRecords> openConsoleRecords(Scheduler &scheduler, Alerts &alerts, Preferences &preferences,
                                                 Paths &paths);

// The Records tab and the console's own records over the program's store
// (every call to it runs on the records thread; while it is away the tab and
// the status line say so, changes wait and the players are still kicked and
// banned), the checked kick, ban and temporary ban behind the
// Players tab's buttons with the reason sheet before them, and the console's
// bans kept on every refresh of the player list. Built after the Players tab,
// whose list and page it uses, and gone before it.
class RecordsModule final : public WindowModule {
public:
    // `serverName` is "host:port" of the connected server.
    RecordsModule(const ModuleServices &services, AsyncRecords &records, ModuleWindow &window, PlayersModule &players,
                  std::function<std::string()> serverName);
    ~RecordsModule() override;
    RecordsModule(const RecordsModule &) = delete;
    RecordsModule &operator=(const RecordsModule &) = delete;

    MainTab firstTab() const override { return MainTab::Records; }

    AsyncRecords &records() { return *m_records; }
    RecordsView &view() { return *m_view; }
    PlayerActionSheet &sheet() { return *m_sheet; }

private:
    void askForReason(PlayerActionKind kind);

    ModuleWindow &m_window;
    PlayersModule &m_players;
    AsyncRecords *m_records; // the program's
    RecordsView *m_view;         // the window's
    PlayerActionSheet *m_sheet;  // the Players page's, like its other sheets
    ReasonPresets m_presets;
    CheckedPlayerActions m_checked;
    ConsoleBanKeeper m_keeper;
    RecordsTabController m_controller;
    ActionLogExport m_exporter;
    SubscriptionId m_tabShown = 0;
    SubscriptionId m_statusShown = 0;
    QMetaObject::Connection m_accepted;
};

} // namespace vx
