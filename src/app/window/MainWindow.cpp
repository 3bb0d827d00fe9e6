#include "app/window/MainWindow.h"

#include "servers/ConnectionController.h"
#include "app/window/MainTabWidget.h"
#include "platform/Preferences.h"

#include <QAction>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QToolButton>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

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

} // namespace

MainWindow::MainWindow(QWidget *top, QWidget *parent) : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("Vantorelix Console"));
    setAccessibleName(QStringLiteral("Vantorelix Console"));

    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(10, 10, 10, 4);
    layout->setSpacing(8);

    // Placed before the tabs are made, so it comes before them in the tab order.
    if (top)
        layout->addWidget(top, 0);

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
    buildServerMenu();
    buildEditMenu();
    resize(980, 680);
}

MainWindow::~MainWindow() = default;

void MainWindow::buildServerMenu()
{
    // The connection area's module puts its commands before Quit.
    QMenu *menu = commandMenu(QStringLiteral("&Server"));
    QAction *quit = menu->addAction(QStringLiteral("&Quit"));
    quit->setObjectName(QStringLiteral("quitAction"));
    quit->setShortcut(QKeySequence::Quit);
    quit->setMenuRole(QAction::QuitRole);
    // Closing the last window ends the program; with a quit handler set,
    // the program closes every window.
    connect(quit, &QAction::triggered, this, [this] {
        if (m_quit)
            m_quit();
        else
            close();
    });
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

void MainWindow::setTabPage(MainTab tab, QWidget *content) { m_tabs->setTabPage(tab, content); }

void MainWindow::closeEvent(QCloseEvent *event)
{
    // A copy: a guard may remove itself.
    const auto guards = m_closeGuards;
    for (const auto &[id, guard] : guards)
        if (!m_closeAsked && !guard.mayClose()) {
            event->ignore();
            return;
        }
    if (m_askingToClose) {
        event->ignore();
        // Told once this close has been handled: the answer may close the window.
        QTimer::singleShot(0, this, [answered = std::exchange(m_askingToClose, {})] { answered(true); });
        return;
    }
    saveState();
    QMainWindow::closeEvent(event);
    emit closed();
}

void MainWindow::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        emit activated();
}

QString MainWindow::titleFor(const QString &server)
{
    const QString program = QStringLiteral("Vantorelix Console");
    return server.isEmpty() ? program : server + QStringLiteral(" — ") + program;
}

void MainWindow::setServerTitle(const QString &server) { setWindowTitle(titleFor(server)); }

void MainWindow::setWindowList(std::function<std::vector<ListedWindow>()> list)
{
    m_windowList = std::move(list);
    if (!m_windowMenu) {
        m_windowMenu = commandMenu(QStringLiteral("&Window"));
        m_windowMenu->setObjectName(QStringLiteral("windowMenu"));
        connect(m_windowMenu, &QMenu::aboutToShow, this, &MainWindow::refreshWindowMenu);
    }
    refreshWindowMenu();
}

void MainWindow::refreshWindowMenu()
{
    if (!m_windowMenu)
        return;
    m_windowMenu->clear();
    if (!m_windowList)
        return;
    for (const ListedWindow &listed : m_windowList()) {
        QAction *action = m_windowMenu->addAction(listed.title);
        action->setMenuRole(QAction::NoRole);
        action->setCheckable(true);
        action->setChecked(listed.window == this);
        QPointer<QWidget> target = listed.window;
        connect(action, &QAction::triggered, this, [target] {
            if (!target)
                return;
            target->show();
            target->raise();
            target->activateWindow();
        });
    }
}

void MainWindow::abandonClose()
{
    const auto guards = m_closeGuards;
    for (const auto &[id, guard] : guards)
        if (guard.abandoned)
            guard.abandoned();
    if (m_askingToClose)
        std::exchange(m_askingToClose, {})(false);
}

void MainWindow::askToClose(std::function<void(bool mayClose)> answered)
{
    m_askingToClose = std::move(answered);
    // A copy: a guard may remove itself. A guard that asks answers later:
    // it closes the window again once it is answered (the close then ends
    // with the answer), or abandons the close.
    const auto guards = m_closeGuards;
    for (const auto &[id, guard] : guards)
        if (!guard.mayClose())
            return;
    if (m_askingToClose)
        std::exchange(m_askingToClose, {})(true);
}

void MainWindow::closeAsked()
{
    m_closeAsked = true;
    close();
    m_closeAsked = false;
}

void MainWindow::setStatusText(const QString &text)
{
    m_statusText = text;
    showStatus();
}

void MainWindow::addStatusButton(QWidget *button) { statusBar()->addPermanentWidget(button); }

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

} // namespace vx
