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

class PlayerActionSheet;
class PlayersModule;
class RecordsView;
struct ModuleServices;

// The Records tab and the console's own records: the store opened at start
// on the records thread (every call to it runs there; while it is away the
// tab and the status line say so, changes wait and the players are still
// kicked and banned), the checked kick, ban and temporary ban behind the
// Players tab's buttons with the reason sheet before them, and the console's
// bans kept on every refresh of the player list. Built after the Players tab,
// whose list and page it uses, and gone before it.
class RecordsModule final : public WindowModule {
public:
    // `serverName` is "host:port" of the connected server.
    RecordsModule(const ModuleServices &services, ModuleWindow &window, PlayersModule &players,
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
    std::unique_ptr<AsyncRecords> m_records;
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
