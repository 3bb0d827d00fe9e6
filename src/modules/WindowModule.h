#pragma once

#include "base/Observers.h"
#include "connection/ConnectionParticipants.h"
#include "connection/ConnectionViews.h"

#include <QString>

#include <functional>
#include <optional>
#include <string>

class QMenu;
class QWidget;

namespace vx {

// The phases of connecting, for the participants a module offers one by one:
// the composition root registers them across modules in its own order.
enum class ConnectionPhase { BeforeConnect, DuringHandshake, AfterConnect, OnDisconnect };

// The tab bar's notice once a change of tab has settled: the selected tab
// (none while the bar is empty) and how often it has been shown, this time
// included. Rebuilding the bar may repeat a notice with the same count.
using TabShownNotices = Observers<std::optional<MainTab>, int>;

// What a module sees of the window it is part of.
class ModuleWindow {
public:
    virtual ~ModuleWindow() = default;

    // The page belongs to the window from here on.
    virtual void setTabPage(MainTab tab, QWidget *page) = 0;
    // The menu of that title, made the first time it is asked for.
    virtual QMenu *commandMenu(const QString &title) = 0;
    // A menu its module built whole; the menu bar shows it from here on.
    virtual void addCommandMenu(QMenu *menu) = 0;
    // The parent for a module's menus and windows.
    virtual QWidget *widget() = 0;

    virtual MainTab selectedTab() const = 0;
    virtual TabShownNotices &tabShown() = 0;
    // Asked when the administrator leaves `tab`; false brings it back.
    virtual void setLeaveGuard(MainTab tab, std::function<bool()> mayLeave) = 0;

    // Asked before the window closes; false keeps it open (for now).
    // `abandoned` runs when a close is given up (see abandonClose()).
    virtual int addCloseGuard(std::function<bool()> guard, std::function<void()> abandoned = {}) = 0;
    virtual void removeCloseGuard(int id) = 0;
    virtual void closeWindow() = 0;
    // The administrator cancelled a close: every guard forgets what it let
    // go for it, so the next close asks them all again.
    virtual void abandonClose() = 0;

    virtual void showStatusMessage(const QString &text, int milliseconds) = 0;
};

// One subsystem's share of the window: its tab page(s), built with the
// module, its window commands and its parts in connecting.
class WindowModule {
public:
    virtual ~WindowModule() = default;

    // Where its first page sits; the menus follow the tabs' order.
    virtual MainTab firstTab() const = 0;
    // Adds its menus; called once every module exists, in the tabs' order.
    virtual void addCommands() {}
    // What it does in `phase`: the step it filled in for that phase, none
    // when it filled in none.
    ConnectionParticipant *participant(ConnectionPhase phase)
    {
        switch (phase) {
        case ConnectionPhase::BeforeConnect:
            return m_beforeConnect.before ? &m_beforeConnect : nullptr;
        case ConnectionPhase::DuringHandshake:
            return m_duringHandshake.during ? &m_duringHandshake : nullptr;
        case ConnectionPhase::AfterConnect:
            return m_afterConnect.after ? &m_afterConnect : nullptr;
        case ConnectionPhase::OnDisconnect:
            return m_onDisconnect.disconnect ? &m_onDisconnect : nullptr;
        }
        return nullptr;
    }
    // Asked before the administrator disconnects; false keeps the connection.
    virtual bool mayDisconnect() { return true; }
    // The server's values changed behind the window's back (a config load):
    // whatever shows them reads them again.
    virtual void serverValuesChanged() {}
    // A preference changed while the program runs (the Preferences window):
    // what follows or shows it reads it again.
    virtual void preferenceChanged(const std::string & /*key*/) {}

protected:
    // One step per phase, so the composition root can place each phase's
    // step where that phase wants it; a module fills in the ones it needs.
    FunctionParticipant m_beforeConnect;
    FunctionParticipant m_duringHandshake;
    FunctionParticipant m_afterConnect;
    FunctionParticipant m_onDisconnect;
};

} // namespace vx
