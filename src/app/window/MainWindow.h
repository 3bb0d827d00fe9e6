#pragma once

#include "app/window/WaitingExchange.h"
#include "connection/ConnectionViews.h"

#include <QString>

#include <QElapsedTimer>
#include <QMainWindow>

#include <functional>
#include <map>
#include <utility>
#include <vector>

class QLabel;
class QMenu;
class QSplitter;
class QTimer;

namespace vx {

class MainTabWidget;
class Preferences;

// The main window's shell: the area above the tabs (the connection area,
// handed in), the tabs, whose pages come from the modules, the menus and the
// status line.
class MainWindow final : public QMainWindow, public ExchangeActivityView {
    Q_OBJECT
public:
    // `top` sits above the tabs and comes before them in the tab order.
    explicit MainWindow(QWidget *top = nullptr, QWidget *parent = nullptr);
    ~MainWindow() override;

    void setTabPage(MainTab tab, QWidget *content);
    // Asked in turn before the window closes; one false keeps it open (that
    // guard may close it again once it has settled what it waited for).
    // `abandoned` runs when a close is given up, so a guard forgets what it
    // let go for that close and asks again next time.
    int addCloseGuard(std::function<bool()> guard, std::function<void()> abandoned = {})
    {
        m_closeGuards.emplace(++m_lastCloseGuard, CloseGuard{std::move(guard), std::move(abandoned)});
        return m_lastCloseGuard;
    }
    void removeCloseGuard(int id) { m_closeGuards.erase(id); }
    // A guard's question was cancelled: the window stays, and every guard
    // forgets what it let go for this close.
    void abandonClose();
    // Asks every guard as closing would, but the window stays open whatever
    // they say: `answered` is told (maybe once a sheet is answered) whether
    // they all let it go. Quit asks every window so before closing any.
    void askToClose(std::function<void(bool mayClose)> answered);
    // Closes the window without asking its guards again: askToClose did.
    void closeAsked();
    // The menu of that title in the menu bar, made on first use: a module
    // adds its commands to its own menu. The Server menu with Quit is first.
    QMenu *commandMenu(const QString &title);
    // A menu a module built whole, after the menus already there.
    void addCommandMenu(QMenu *menu);
    MainTabWidget *tabs() const { return m_tabs; }
    // Edit > Preferences (the application menu on macOS); the composition
    // root opens the window.
    QAction *preferencesAction() const { return m_preferencesAction; }
    // Puts back the size, place, splitters and tab kept in `state` at the
    // last close, and keeps them there again when the window closes. Called
    // once every page is in place.
    void keepStateIn(Preferences &state);
    static constexpr const char *kGeometryKey = "windowGeometry";
    static constexpr const char *kSplittersKey = "windowSplitters";
    static constexpr const char *kTabKey = "windowTab";

    // The status line's text, before what is being sent.
    void setStatusText(const QString &text);
    // A button at the status line's end.
    void addStatusButton(QWidget *button);

    // ExchangeActivityView: the status line adds what is being sent, with
    // the seconds it has taken once past the first.
    void exchangeStarted(const std::string &activity) override;
    void exchangeEnded() override;

    // The status line, for the program's tests.
    QLabel *statusLabel() const { return m_status; }

    // The title names the server the window is on; empty: none.
    void setServerTitle(const QString &server);
    static QString titleFor(const QString &server);

    // What Quit does instead of closing this window.
    void setQuitHandler(std::function<void()> quit) { m_quit = std::move(quit); }

    // One line of the Window menu.
    struct ListedWindow {
        QString title;
        QWidget *window = nullptr;
    };
    // The Window menu lists what `list` gives each time it opens, the
    // current window checked; choosing one brings it forward. Built once the
    // modules' menus are in place, so it stands before Help.
    void setWindowList(std::function<std::vector<ListedWindow>()> list);
    QMenu *windowMenu() const { return m_windowMenu; }
    // Fills the Window menu now (it does so itself whenever it opens).
    void refreshWindowMenu();

signals:
    // The window was closed (every guard let it go).
    void closed();
    // It became the active window.
    void activated();

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void nameMenuOverflowButton();
    void buildServerMenu();
    void buildEditMenu();
    void saveState();
    std::vector<std::pair<QString, QSplitter *>> namedSplitters() const;
    void showStatus();

    struct CloseGuard {
        std::function<bool()> mayClose;
        std::function<void()> abandoned;
    };
    std::map<int, CloseGuard> m_closeGuards;
    int m_lastCloseGuard = 0;
    std::function<void(bool)> m_askingToClose;
    bool m_closeAsked = false;

    MainTabWidget *m_tabs = nullptr;
    QLabel *m_status = nullptr;
    QString m_statusText;
    QString m_activity;
    QElapsedTimer m_activityClock;
    QTimer *m_activityTick = nullptr;
    QAction *m_preferencesAction = nullptr;
    Preferences *m_state = nullptr;
    QMenu *m_windowMenu = nullptr;
    std::function<void()> m_quit;
    std::function<std::vector<ListedWindow>()> m_windowList;
};

} // namespace vx
