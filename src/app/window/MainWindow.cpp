#include "app/window/MainWindow.h"

#include "servers/ConnectionController.h"
#include "widgets/KeyHandlingTableView.h"
#include "app/window/MainTabWidget.h"
#include "app/window/PasswordLineEdit.h"
#include "platform/Preferences.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QToolButton>
#include <QPushButton>
#include <QSplitter>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace vx {

namespace {

QString qs(const std::string &text) { return QString::fromStdString(text); }

// Puts a splitter's kept state back once it is shown and laid out: sizes set
// before its first layout give way to that layout's own. The page may still
// settle for a moment after it is shown (a status line appearing, the window
// taking its kept size), so the state is put back at every resize of that
// moment; the sizes are weights, so at the final size they come back as they
// were. It stops once the administrator moves the splitter.
class SplitterRestorer final : public QObject {
public:
    SplitterRestorer(QSplitter *splitter, QByteArray state) : QObject(splitter), m_state(std::move(state))
    {
        splitter->installEventFilter(this);
        connect(splitter, &QSplitter::splitterMoved, this, [this, splitter] { finish(splitter); });
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *splitter = static_cast<QSplitter *>(watched);
        if (event->type() == QEvent::Show && !m_shown) {
            m_shown = true;
            QTimer::singleShot(0, splitter, [splitter, state = m_state] { splitter->restoreState(state); });
            QTimer::singleShot(kSettleMilliseconds, this, [this, splitter] { finish(splitter); });
        } else if (event->type() == QEvent::Resize && m_shown) {
            QTimer::singleShot(0, splitter, [splitter, state = m_state] { splitter->restoreState(state); });
        }
        return false;
    }

    // Not shown in this run: it holds the kept state still, not sizes of its own.
    bool waitingToBeShown() const { return !m_shown; }

private:
    static constexpr int kSettleMilliseconds = 1000;

    void finish(QSplitter *splitter)
    {
        splitter->removeEventFilter(this);
        deleteLater();
    }

    QByteArray m_state;
    bool m_shown = false;
};

// The kept splitter states, one "name<TAB>state" a line.
QMap<QString, QByteArray> splitterStates(const QByteArray &kept)
{
    QMap<QString, QByteArray> states;
    for (const QByteArray &line : kept.split('\n'))
        if (const qsizetype tab = line.indexOf('\t'); tab > 0)
            states.insert(QString::fromUtf8(line.left(tab)), line.mid(tab + 1));
    return states;
}

// What the window keeps of itself is stored as Base64 text.
QByteArray storedBytes(const Preferences &state, const char *key)
{
    return QByteArray::fromBase64(QByteArray::fromStdString(state.stringValue(key)));
}

QLabel *fieldLabel(const QString &text, QWidget *buddy)
{
    auto *label = new QLabel(text);
    label->setBuddy(buddy);
    return label;
}

} // namespace

MainWindow::MainWindow(QWidget *parent) : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("Vantorelix Console"));
    setAccessibleName(QStringLiteral("Vantorelix Console"));

    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(10, 10, 10, 4);
    layout->setSpacing(8);

    auto *top = new QHBoxLayout;
    top->setSpacing(10);
    top->addWidget(buildConnectionArea(), 0);
    top->addWidget(buildSavedServersArea(), 1);
    layout->addLayout(top, 0);

    m_tabs = new MainTabWidget(central);
    layout->addWidget(m_tabs, 1);
    setCentralWidget(central);

    m_status = new QLabel(QString::fromUtf8(ConnectionController::kNotConnectedStatus));
    m_status->setAccessibleName(QStringLiteral("Connection status"));
    statusBar()->addWidget(m_status, 1);
    m_statusText = m_status->text();
    // A plain Qt timer: it keeps ticking inside a wait, where ours are held.
    m_activityTick = new QTimer(this);
    m_activityTick->setInterval(250);
    connect(m_activityTick, &QTimer::timeout, this, &MainWindow::showStatus);
    m_webPageButton = new QPushButton(QStringLiteral("Web Page"));
    m_webPageButton->setAccessibleName(QStringLiteral("Open the maker's web page"));
    m_webPageButton->setFlat(true);
    m_webPageButton->setFocusPolicy(Qt::NoFocus);
    m_webPageButton->hide();
    statusBar()->addPermanentWidget(m_webPageButton);

    setTabOrder(m_labelField, m_hostField);
    setTabOrder(m_hostField, m_portField);
    setTabOrder(m_portField, m_passwordField);
    setTabOrder(m_passwordField, m_connectButton);
    setTabOrder(m_connectButton, m_disconnectButton);
    setTabOrder(m_disconnectButton, m_saveButton);
    setTabOrder(m_saveButton, m_savedTable);
    setTabOrder(m_savedTable, m_savedPasswordField);
    setTabOrder(m_savedPasswordField, m_connectSavedButton);
    setTabOrder(m_connectSavedButton, m_tabs);

    buildServerMenu();
    buildEditMenu();
    resize(980, 680);
}

MainWindow::~MainWindow() = default;

QWidget *MainWindow::buildConnectionArea()
{
    auto *box = new QGroupBox(QStringLiteral("Server"));
    auto *grid = new QGridLayout(box);
    grid->setHorizontalSpacing(8);

    m_labelField = new QLineEdit;
    m_labelField->setPlaceholderText(QStringLiteral("Name in the server list"));
    m_labelField->setAccessibleName(QStringLiteral("Label"));
    m_hostField = new QLineEdit;
    m_hostField->setPlaceholderText(QStringLiteral("IPv4 address"));
    m_hostField->setAccessibleName(QStringLiteral("Host"));
    m_portField = new QLineEdit;
    // The game's own port, so a server on it needs only host and password.
    m_portField->setText(QStringLiteral("28960"));
    m_portField->setAccessibleName(QStringLiteral("Port"));
    m_portField->setMaximumWidth(80);
    m_passwordField = new PasswordLineEdit;
    m_passwordField->setAccessibleName(QStringLiteral("Rcon password"));

    grid->addWidget(fieldLabel(QStringLiteral("&Label:"), m_labelField), 0, 0);
    grid->addWidget(m_labelField, 0, 1, 1, 3);
    grid->addWidget(fieldLabel(QStringLiteral("&Host:"), m_hostField), 1, 0);
    grid->addWidget(m_hostField, 1, 1);
    grid->addWidget(fieldLabel(QStringLiteral("P&ort:"), m_portField), 1, 2);
    grid->addWidget(m_portField, 1, 3);
    grid->addWidget(fieldLabel(QStringLiteral("&Password:"), m_passwordField), 2, 0);
    grid->addWidget(m_passwordField, 2, 1, 1, 3);
    grid->setColumnMinimumWidth(1, 180);

    m_connectButton = new QPushButton(QStringLiteral("&Connect"));
    m_connectButton->setAccessibleName(QStringLiteral("Connect"));
    m_connectButton->setDefault(true);
    m_disconnectButton = new QPushButton(QStringLiteral("&Disconnect"));
    m_disconnectButton->setAccessibleName(QStringLiteral("Disconnect"));
    m_saveButton = new QPushButton(QStringLiteral("&Save to List"));
    m_saveButton->setAccessibleName(QStringLiteral("Save to server list"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_connectButton);
    buttons->addWidget(m_disconnectButton);
    buttons->addWidget(m_saveButton);
    grid->addLayout(buttons, 3, 0, 1, 4);
    grid->setRowStretch(4, 1);
    return box;
}

QWidget *MainWindow::buildSavedServersArea()
{
    auto *box = new QGroupBox(QStringLiteral("Saved Servers"));
    auto *column = new QVBoxLayout(box);

    m_savedModel = new QStandardItemModel(0, 3, this);
    m_savedModel->setHorizontalHeaderLabels({QStringLiteral("Label"), QStringLiteral("Host"), QStringLiteral("Port")});
    m_savedTable = new KeyHandlingTableView;
    m_savedTable->setModel(m_savedModel);
    m_savedTable->setAccessibleName(QStringLiteral("Saved servers"));
    m_savedTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_savedTable->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_savedTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_savedTable->setAlternatingRowColors(true);
    m_savedTable->setShowGrid(false);
    m_savedTable->verticalHeader()->hide();
    m_savedTable->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_savedTable->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    m_savedTable->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Fixed);
    m_savedTable->horizontalHeader()->resizeSection(2, m_savedTable->fontMetrics().horizontalAdvance(QStringLiteral("000000000")));
    m_savedTable->horizontalHeader()->setHighlightSections(false);
    m_savedTable->setKeyHandlingDelegate(this);
    m_savedTable->setMinimumHeight(80);
    m_savedTable->setMaximumHeight(120);
    column->addWidget(m_savedTable, 1);

    m_savedPasswordField = new PasswordLineEdit;
    m_savedPasswordField->setAccessibleName(QStringLiteral("Saved server password"));
    m_connectSavedButton = new QPushButton(QStringLiteral("Co&nnect to Saved"));
    m_connectSavedButton->setAccessibleName(QStringLiteral("Connect to the selected saved server"));
    auto *row = new QHBoxLayout;
    row->addWidget(fieldLabel(QStringLiteral("Password:"), m_savedPasswordField));
    row->addWidget(m_savedPasswordField, 1);
    row->addWidget(m_connectSavedButton);
    column->addLayout(row);
    return box;
}

void MainWindow::buildServerMenu()
{
    QMenu *menu = commandMenu(QStringLiteral("&Server"));
    auto addCommand = [this, menu](const QString &title, QPushButton *button) {
        QAction *action = menu->addAction(title);
        // A disabled button ignores click(), so the menu obeys the same rules.
        connect(action, &QAction::triggered, button, &QPushButton::click);
        return action;
    };
    m_connectAction = addCommand(QStringLiteral("&Connect"), m_connectButton);
    m_disconnectAction = addCommand(QStringLiteral("&Disconnect"), m_disconnectButton);
    m_saveAction = addCommand(QStringLiteral("&Save to Server List"), m_saveButton);
    addCommand(QStringLiteral("Connect to Saved Ser&ver"), m_connectSavedButton);
    menu->addSeparator();
    QAction *quit = menu->addAction(QStringLiteral("&Quit"));
    quit->setShortcut(QKeySequence::Quit);
    quit->setMenuRole(QAction::QuitRole);
    // Closing the last window ends the program.
    connect(quit, &QAction::triggered, this, &QWidget::close);
}

void MainWindow::buildEditMenu()
{
    QMenu *menu = commandMenu(QStringLiteral("&Edit"));
    m_preferencesAction = menu->addAction(QStringLiteral("&Preferences..."));
    m_preferencesAction->setObjectName(QStringLiteral("preferencesAction"));
    // Command-comma on macOS, where the role moves it to the application menu.
    m_preferencesAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    m_preferencesAction->setMenuRole(QAction::PreferencesRole);
}

void MainWindow::keepStateIn(Preferences &state)
{
    m_state = &state;
    restoreGeometry(storedBytes(state, kGeometryKey));
    const std::string tab = state.stringValue(kTabKey);
    for (MainTab shown : m_tabs->tabs())
        if (tab == mainTabLabel(shown))
            m_tabs->selectTab(shown);
    const QMap<QString, QByteArray> states = splitterStates(storedBytes(state, kSplittersKey));
    for (const auto &[name, splitter] : namedSplitters())
        if (states.contains(name))
            new SplitterRestorer(splitter, QByteArray::fromBase64(states.value(name)));
}

// Named by their tab and their place among its splitters: the tabs' pages
// move in the window as the tab set changes, their insides do not.
std::vector<std::pair<QString, QSplitter *>> MainWindow::namedSplitters() const
{
    std::vector<std::pair<QString, QSplitter *>> named;
    for (MainTab tab : MainTabWidget::allTabs()) {
        const QList<QSplitter *> splitters = m_tabs->page(tab)->findChildren<QSplitter *>();
        for (qsizetype i = 0; i < splitters.size(); ++i)
            named.emplace_back(QString::fromUtf8(mainTabLabel(tab)) + QLatin1Char(' ') + QString::number(i),
                               splitters[i]);
    }
    return named;
}

void MainWindow::saveState()
{
    if (!m_state)
        return;
    m_state->setString(kGeometryKey, saveGeometry().toBase64().toStdString());
    // A splitter never shown this time has no sizes of its own yet: it
    // keeps what it was given last time.
    QMap<QString, QByteArray> states = splitterStates(storedBytes(*m_state, kSplittersKey));
    for (const auto &[name, splitter] : namedSplitters()) {
        // A hidden page may be laid out without ever being shown; its
        // splitter then has sizes, but not the administrator's.
        const QObjectList &children = splitter->children();
        if (std::any_of(children.begin(), children.end(), [](const QObject *child) {
                const auto *restorer = dynamic_cast<const SplitterRestorer *>(child);
                return restorer && restorer->waitingToBeShown();
            }))
            continue;
        const QList<int> sizes = splitter->sizes();
        if (std::any_of(sizes.begin(), sizes.end(), [](int size) { return size > 0; }))
            states.insert(name, splitter->saveState().toBase64());
    }
    QByteArrayList lines;
    for (auto it = states.cbegin(); it != states.cend(); ++it)
        lines.append(it.key().toUtf8() + '\t' + it.value());
    m_state->setString(kSplittersKey, lines.join('\n').toBase64().toStdString());
    if (m_tabs->currentWidget())
        m_state->setString(kTabKey, mainTabLabel(m_tabs->selectedTab()));
}

QMenu *MainWindow::commandMenu(const QString &title)
{
    for (QAction *action : menuBar()->actions())
        if (action->menu() && action->text() == title)
            return action->menu();
    auto *menu = new QMenu(title, this);
    addCommandMenu(menu);
    return menu;
}

void MainWindow::addCommandMenu(QMenu *menu)
{
    // Help stays the last menu.
    QAction *help = nullptr;
    for (QAction *action : menuBar()->actions())
        if (action->menu() && action->text() == QStringLiteral("&Help"))
            help = action;
    menuBar()->insertMenu(help, menu);
    nameMenuOverflowButton();
}

void MainWindow::nameMenuOverflowButton()
{
    // The menu bar's own button for menus that do not fit.
    for (auto *more : menuBar()->findChildren<QToolButton *>())
        if (more->accessibleName().isEmpty())
            more->setAccessibleName(QStringLiteral("More menus"));
}

void MainWindow::attach(ConnectionController &controller)
{
    m_controller = &controller;

    for (QLineEdit *field : {m_labelField, m_hostField, m_portField, static_cast<QLineEdit *>(m_passwordField)}) {
        connect(field, &QLineEdit::textChanged, this, [this] { m_controller->controlTextDidChange(); });
        connect(field, &QLineEdit::returnPressed, this, &MainWindow::connectFromField);
    }
    connect(m_connectButton, &QPushButton::clicked, this, [this] { m_controller->connectButtonPressed(); });
    connect(m_disconnectButton, &QPushButton::clicked, this, [this] { m_controller->disconnectButtonPressed(); });
    connect(m_saveButton, &QPushButton::clicked, this, [this] { m_controller->saveToServerListButtonPressed(); });
    connect(m_connectSavedButton, &QPushButton::clicked, this,
            [this] { m_controller->connectToSavedServerButtonPressed(); });
    connect(m_savedTable, &QAbstractItemView::doubleClicked, this, [this] { m_controller->savedServerDoubleClick(); });
    connect(m_savedTable->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { m_controller->savedServerSelectionChanged(); });
    connect(m_savedPasswordField, &QLineEdit::textEdited, this,
            [this](const QString &text) { m_controller->savedPasswordDidChange(text.toStdString()); });
    connect(m_webPageButton, &QPushButton::clicked, this, [this] { m_controller->harbinwellButtonPressed(); });
}

void MainWindow::connectFromField()
{
    // Return in a field connects only when the button would.
    if (m_controller && m_connectButton->isEnabled() && !m_busy)
        m_controller->connectButtonPressed();
}

void MainWindow::prefill(const std::string &host, const std::string &port, const std::string &password)
{
    m_hostField->setText(qs(host));
    m_portField->setText(qs(port));
    m_passwordField->setText(password);
    m_connectButton->setFocus();
}

void MainWindow::setTabPage(MainTab tab, QWidget *content) { m_tabs->setTabPage(tab, content); }

void MainWindow::closeEvent(QCloseEvent *event)
{
    // A copy: a guard may remove itself.
    const auto guards = m_closeGuards;
    for (const auto &[id, guard] : guards)
        if (!guard.mayClose()) {
            event->ignore();
            return;
        }
    saveState();
    QMainWindow::closeEvent(event);
}

void MainWindow::abandonClose()
{
    const auto guards = m_closeGuards;
    for (const auto &[id, guard] : guards)
        if (guard.abandoned)
            guard.abandoned();
}

std::string MainWindow::labelText() const { return m_labelField->text().toStdString(); }
std::string MainWindow::hostText() const { return m_hostField->text().toStdString(); }
std::string MainWindow::portText() const { return m_portField->text().toStdString(); }
std::string MainWindow::passwordText() const { return m_passwordField->text().toStdString(); }
QLineEdit *MainWindow::passwordLineEdit() const { return m_passwordField; }
QLineEdit *MainWindow::savedPasswordLineEdit() const { return m_savedPasswordField; }

void MainWindow::setConnectEnabled(bool enabled)
{
    m_connectButton->setEnabled(enabled);
    m_connectAction->setEnabled(enabled);
}

void MainWindow::setDisconnectEnabled(bool enabled)
{
    m_disconnectButton->setEnabled(enabled);
    m_disconnectAction->setEnabled(enabled);
}

void MainWindow::setSaveEnabled(bool enabled)
{
    m_saveButton->setEnabled(enabled);
    m_saveAction->setEnabled(enabled);
}

void MainWindow::showSavedPassword(const std::string &password) { m_savedPasswordField->setText(password); }
void MainWindow::setStatusText(const std::string &text)
{
    m_statusText = qs(text);
    showStatus();
}

void MainWindow::exchangeStarted(const std::string &activity)
{
    m_activity = qs(activity);
    m_activityClock.start();
    m_activityTick->start();
    showStatus();
}

void MainWindow::exchangeEnded()
{
    m_activity.clear();
    m_activityTick->stop();
    showStatus();
}

void MainWindow::showStatus()
{
    QString text = m_statusText;
    if (!m_activity.isEmpty()) {
        QString activity = m_activity;
        const qint64 seconds = m_activityClock.elapsed() / 1000;
        if (seconds >= 1)
            activity += QStringLiteral(" %1 s").arg(seconds);
        text = text.isEmpty() ? activity : text + QStringLiteral(" — ") + activity;
    }
    if (m_status->text() != text)
        m_status->setText(text);
}
void MainWindow::setWebPageButtonVisible(bool visible) { m_webPageButton->setVisible(visible); }

void MainWindow::showSavedServers(const SavedServerList &servers)
{
    m_savedModel->removeRows(0, m_savedModel->rowCount());
    for (const auto &[label, server] : servers) {
        QList<QStandardItem *> row{new QStandardItem(qs(label)), new QStandardItem(qs(server.host)),
                                   new QStandardItem(qs(server.port))};
        for (QStandardItem *item : row)
            item->setEditable(false);
        m_savedModel->appendRow(row);
    }
}

std::vector<std::string> MainWindow::selectedSavedServers() const
{
    QModelIndexList rows = m_savedTable->selectionModel()->selectedRows(0);
    std::sort(rows.begin(), rows.end(), [](const QModelIndex &a, const QModelIndex &b) { return a.row() < b.row(); });
    std::vector<std::string> labels;
    for (const QModelIndex &index : rows)
        labels.push_back(index.data().toString().toStdString());
    return labels;
}

void MainWindow::processPendingEvents()
{
    // Paints the status line and the disabled button; input waits, so no
    // second attempt can start inside this one.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void MainWindow::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

void MainWindow::openWebPage(const std::string &address) { QDesktopServices::openUrl(QUrl(qs(address))); }

PasswordFieldView *MainWindow::passwordField() { return m_passwordField; }
PasswordFieldView *MainWindow::savedPasswordField() { return m_savedPasswordField; }

void MainWindow::deleteSelectionFromTableView(KeyHandlingTableView &table)
{
    if (&table == m_savedTable && m_controller)
        m_controller->deleteSelectedSavedServers();
}

} // namespace vx
