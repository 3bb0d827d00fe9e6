#pragma once

#include "servers/ConnectionAreaView.h"
#include "widgets/KeyHandlingTableViewDelegate.h"

#include <QWidget>

#include <functional>
#include <string>
#include <vector>

class QAction;
class QLineEdit;
class QMenu;
class QPushButton;
class QStandardItemModel;

namespace vx {

class ConnectionController;
class KeyHandlingTableView;
class PasswordLineEdit;

// The connection area above the tabs: the fields, Connect, Disconnect and
// Save to List, the saved-server table with its password, and the web page
// button the status line shows. Its controls only call the connection
// controller; the status text goes to the window's status line.
class ConnectionAreaWidget final : public QWidget,
                                   public ConnectionAreaView,
                                   public KeyHandlingTableViewDelegate {
    Q_OBJECT
public:
    explicit ConnectionAreaWidget(QWidget *parent = nullptr);
    ~ConnectionAreaWidget() override;

    void attach(ConnectionController &controller);
    // Where setStatusText() shows its text.
    void setStatusLine(std::function<void(const QString &)> show) { m_statusLine = std::move(show); }
    // The Server menu's connection commands, before what it holds already.
    void addCommands(QMenu *menu);
    // "Open in New Window" on the saved-server table's context menu and in
    // the Server menu: `open` gets each selected saved server's label. Hidden
    // until it is set.
    void setOpenInNewWindow(std::function<void(const std::string &label)> open);
    QAction *openInNewWindowAction() const { return m_openInNewWindowAction; }
    // Fills the connection fields once at start-up.
    void prefill(const std::string &host, const std::string &port, const std::string &password);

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
    void showSavedServer(const std::string &label, const SavedServer &server) override;
    void processPendingEvents() override;
    void setBusy(bool busy) override;
    void openWebPage(const std::string &address) override;
    PasswordFieldView *passwordField() override;
    PasswordFieldView *savedPasswordField() override;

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

private:
    QWidget *buildConnectionArea();
    QWidget *buildSavedServersArea();
    void connectFromField();

    ConnectionController *m_controller = nullptr;
    std::function<void(const QString &)> m_statusLine;
    bool m_busy = false;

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
    QPushButton *m_webPageButton = nullptr;
    QAction *m_connectAction = nullptr;
    QAction *m_disconnectAction = nullptr;
    QAction *m_saveAction = nullptr;
    QAction *m_openInNewWindowAction = nullptr;
    std::function<void(const std::string &)> m_openInNewWindow;
};

} // namespace vx
