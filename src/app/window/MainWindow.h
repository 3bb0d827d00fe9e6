#pragma once

#include "servers/ConnectionAreaView.h"
#include "widgets/KeyHandlingTableViewDelegate.h"
#include "app/window/WaitingExchange.h"
#include "connection/ConnectionViews.h"

#include <QElapsedTimer>
#include <QMainWindow>

#include <functional>
#include <map>
#include <utility>
#include <vector>

class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QSplitter;
class QStandardItemModel;
class QTimer;

namespace vx {

class ConnectionController;
class KeyHandlingTableView;
class MainTabWidget;
class PasswordLineEdit;
class Preferences;

// The main window: the connection area with the saved servers, the tabs
// (their pages come from the modules), and the status line. Its controls only call the
// connection controller and the server connection.
class MainWindow final : public QMainWindow,
                         public ConnectionAreaView,
                         public KeyHandlingTableViewDelegate,
                         public ExchangeActivityView {
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    // Wires the connection area to its controller.
    void attach(ConnectionController &controller);
    // Fills the connection fields once at start-up.
    void prefill(const std::string &host, const std::string &port, const std::string &password);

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

    // ConnectionAreaView
    std::string labelText() const override;
    std::string hostText() const override;
    std::string portText() const override;
    std::string passwordText() const override;
    void setConnectEnabled(bool enabled) override;
    void setDisconnectEnabled(bool enabled) override;
    void setSaveEnabled(bool enabled) override;
    void setStatusText(const std::string &text) override;
    void setWebPageButtonVisible(bool visible) override;
    void showSavedServers(const SavedServerList &servers) override;
    std::vector<std::string> selectedSavedServers() const override;
    void showSavedPassword(const std::string &password) override;
    void processPendingEvents() override;
    void setBusy(bool busy) override;
    void openWebPage(const std::string &address) override;
    PasswordFieldView *passwordField() override;
    PasswordFieldView *savedPasswordField() override;

    // ExchangeActivityView: the status line adds what is being sent, with
    // the seconds it has taken once past the first.
    void exchangeStarted(const std::string &activity) override;
    void exchangeEnded() override;

    // KeyHandlingTableViewDelegate
    void deleteSelectionFromTableView(KeyHandlingTableView &table) override;

    // The controls, for the program's tests.
    QLineEdit *labelField() const { return m_labelField; }
    QLineEdit *hostField() const { return m_hostField; }
    QLineEdit *portField() const { return m_portField; }
    QLineEdit *passwordLineEdit() const;
    QLineEdit *savedPasswordLineEdit() const;
    QPushButton *connectButton() const { return m_connectButton; }
    QPushButton *disconnectButton() const { return m_disconnectButton; }
    QPushButton *saveButton() const { return m_saveButton; }
    QPushButton *connectSavedButton() const { return m_connectSavedButton; }
    QPushButton *webPageButton() const { return m_webPageButton; }
    KeyHandlingTableView *savedServerTable() const { return m_savedTable; }
    QLabel *statusLabel() const { return m_status; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void nameMenuOverflowButton();
    QWidget *buildConnectionArea();
    QWidget *buildSavedServersArea();
    void buildServerMenu();
    void buildEditMenu();
    void saveState();
    std::vector<std::pair<QString, QSplitter *>> namedSplitters() const;
    void connectFromField();
    void showStatus();

    ConnectionController *m_controller = nullptr;
    bool m_busy = false;
    struct CloseGuard {
        std::function<bool()> mayClose;
        std::function<void()> abandoned;
    };
    std::map<int, CloseGuard> m_closeGuards;
    int m_lastCloseGuard = 0;

    QLineEdit *m_labelField = nullptr;
    QLineEdit *m_hostField = nullptr;
    QLineEdit *m_portField = nullptr;
    PasswordLineEdit *m_passwordField = nullptr;
    QPushButton *m_connectButton = nullptr;
    QPushButton *m_disconnectButton = nullptr;
    QPushButton *m_saveButton = nullptr;
    KeyHandlingTableView *m_savedTable = nullptr;
    QStandardItemModel *m_savedModel = nullptr;
    PasswordLineEdit *m_savedPasswordField = nullptr;
    QPushButton *m_connectSavedButton = nullptr;
    MainTabWidget *m_tabs = nullptr;
    QLabel *m_status = nullptr;
    QPushButton *m_webPageButton = nullptr;
    QString m_statusText;
    QString m_activity;
    QElapsedTimer m_activityClock;
    QTimer *m_activityTick = nullptr;
    QAction *m_connectAction = nullptr;
    QAction *m_disconnectAction = nullptr;
    QAction *m_saveAction = nullptr;
    QAction *m_preferencesAction = nullptr;
    Preferences *m_state = nullptr;
};

} // namespace vx
