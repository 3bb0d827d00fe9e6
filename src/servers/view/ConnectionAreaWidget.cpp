/*
 * Builds the connection fields, the saved-server table and their buttons, and stands between them
 * and the connection controller. The constructor creates the controls, but none of them reaches
 * the controller until attach() connects its signals. From then on a click, an edit or a new
 * selection becomes a controller call, and the controller reads the fields and writes results back
 * through the view methods. addCommands() creates menu actions that click the same buttons. It has
 * to run before setConnectEnabled(), setDisconnectEnabled() or setSaveEnabled(), which use those
 * actions without a null check.
 */
#include "servers/view/ConnectionAreaWidget.h"

#include "servers/ConnectionController.h"
#include "servers/view/PasswordLineEdit.h"
#include "widgets/KeyHandlingTableView.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStandardItemModel>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace vx {

namespace {

// QString takes the bytes as UTF-8, and toStdString() in the getters gives UTF-8 back, so text
// survives the trip both ways.
QString qs(const std::string &text) { return QString::fromStdString(text); }

// The buddy is what makes the '&' letter work: Alt with that letter moves the focus to the field
// instead of the label. The label has no parent yet; the layout it is added to gives it one.
QLabel *fieldLabel(const QString &text, QWidget *buddy)
{
    auto *label = new QLabel(text);
    label->setBuddy(buddy);
    return label;
}

} // namespace

ConnectionAreaWidget::ConnectionAreaWidget(QWidget *parent) : QWidget(parent)
{
    auto *top = new QHBoxLayout(this);
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(10);
    top->addWidget(buildConnectionArea(), 0);
    // Stretch 1 against 0: the saved servers take the extra width, and the connection fields keep
    // to their own.
    top->addWidget(buildSavedServersArea(), 1);

    // The status line shows it; until then it is the area's.
    m_webPageButton = new QPushButton(QStringLiteral("Web Page"), this);
    m_webPageButton->setAccessibleName(QStringLiteral("Open the maker's web page"));
    m_webPageButton->setFlat(true);
    m_webPageButton->setFocusPolicy(Qt::NoFocus);
    // Hidden explicitly, so showing the area does not show the button as well;
    // setWebPageButtonVisible() has to do it.
    m_webPageButton->hide();

    // Each call places the second control right after the first, so the chain has to be built from
    // front to back. It also needs both controls in the same window, which holds only after the
    // two boxes were added to the layout above.
    setTabOrder(m_labelField, m_hostField);
    setTabOrder(m_hostField, m_portField);
    setTabOrder(m_portField, m_passwordField);
    setTabOrder(m_passwordField, m_connectButton);
    setTabOrder(m_connectButton, m_disconnectButton);
    setTabOrder(m_disconnectButton, m_saveButton);
    setTabOrder(m_saveButton, m_savedTable);
    setTabOrder(m_savedTable, m_savedPasswordField);
    setTabOrder(m_savedPasswordField, m_connectSavedButton);
}

ConnectionAreaWidget::~ConnectionAreaWidget() = default;

QWidget *ConnectionAreaWidget::buildConnectionArea()
{
    auto *box = new QGroupBox(QStringLiteral("Server"));
    auto *grid = new QGridLayout(box);
    grid->setHorizontalSpacing(8);

    m_labelField = new QLineEdit;
    m_labelField->setPlaceholderText(QStringLiteral("Name in the server list"));
    m_labelField->setAccessibleName(QStringLiteral("Label"));
    m_hostField = new QLineEdit;
    m_hostField->setPlaceholderText(QStringLiteral("Host name or IPv4 address"));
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
    // The letter is 'o' because 'P' belongs to the password field; two controls with the same
    // letter would only pass the focus between them.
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
    // Row 4 is empty and takes all spare height, so the fields and buttons stay together at the
    // top when the box grows.
    grid->setRowStretch(4, 1);
    return box;
}

QWidget *ConnectionAreaWidget::buildSavedServersArea()
{
    auto *box = new QGroupBox(QStringLiteral("Saved Servers"));
    auto *column = new QVBoxLayout(box);

    // Column 0 has to stay the label: selectedSavedServers() and showSavedServer() identify a
    // server by it.
    m_savedModel = new QStandardItemModel(0, 3, this);
    m_savedModel->setHorizontalHeaderLabels({QStringLiteral("Label"), QStringLiteral("Host"), QStringLiteral("Port")});
    m_savedTable = new KeyHandlingTableView;
    m_savedTable->setModel(m_savedModel);
    m_savedTable->setAccessibleName(QStringLiteral("Saved servers"));
    m_savedTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Several rows can be selected together, so everything that acts on the selection has to
    // expect more than one label.
    m_savedTable->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_savedTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_savedTable->setAlternatingRowColors(true);
    m_savedTable->setShowGrid(false);
    m_savedTable->verticalHeader()->hide();
    m_savedTable->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_savedTable->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    m_savedTable->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Fixed);
    // The port column is fixed at the width of nine digits in the table's font: a port such as
    // 28960 needs five, and the rest is room for the cell margins and the heading.
    m_savedTable->horizontalHeader()->resizeSection(2, m_savedTable->fontMetrics().horizontalAdvance(QStringLiteral("000000000")));
    m_savedTable->horizontalHeader()->setHighlightSections(false);
    // The table reports back through deleteSelectionFromTableView() below.
    m_savedTable->setKeyHandlingDelegate(this);
    m_savedTable->setMinimumHeight(80);
    // Opens every selected saved server in a window of its own.
    m_openInNewWindowAction = new QAction(QStringLiteral("Open in New &Window"), this);
    m_openInNewWindowAction->setObjectName(QStringLiteral("openInNewWindowAction"));
    // Enabled and visible are separate conditions: attach() enables the action while rows are
    // selected, and setOpenInNewWindow() shows it once there is a function to call.
    m_openInNewWindowAction->setEnabled(false);
    m_openInNewWindowAction->setVisible(false);
    connect(m_openInNewWindowAction, &QAction::triggered, this, [this] {
        if (!m_openInNewWindow)
            return;
        // The loop runs over a list of copied labels, so it stays valid even if opening a window
        // changes the table or its selection.
        for (const std::string &label : selectedSavedServers())
            m_openInNewWindow(label);
    });
    m_savedTable->addAction(m_openInNewWindowAction);
    // With this policy the context menu is made of the table's own actions, so the action added
    // above is all it needs.
    m_savedTable->setContextMenuPolicy(Qt::ActionsContextMenu);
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

void ConnectionAreaWidget::setOpenInNewWindow(std::function<void(const std::string &label)> open)
{
    m_openInNewWindow = std::move(open);
    // The context menu and the Server menu hold the same action, so this shows or hides the
    // command in both. An empty function hides it again.
    m_openInNewWindowAction->setVisible(bool(m_openInNewWindow));
}

// Call this once: a second call would connect every signal again, and one click would then reach
// the controller twice. The controller is not owned and has to live as long as the controls can
// send signals.
void ConnectionAreaWidget::attach(ConnectionController &controller)
{
    m_controller = &controller;

    // The cast gives all four list entries one type; a braced list that mixes the two pointer
    // types would not compile here.
    for (QLineEdit *field : {m_labelField, m_hostField, m_portField, static_cast<QLineEdit *>(m_passwordField)}) {
        // textChanged also fires when the program sets the text, so prefill() and
        // showSavedServer() reach the controller too, once for each field whose text really
        // changes.
        connect(field, &QLineEdit::textChanged, this, [this] { m_controller->controlTextDidChange(); });
        connect(field, &QLineEdit::returnPressed, this, &ConnectionAreaWidget::connectFromField);
    }
    connect(m_connectButton, &QPushButton::clicked, this, [this] { m_controller->connectButtonPressed(); });
    connect(m_disconnectButton, &QPushButton::clicked, this, [this] { m_controller->disconnectButtonPressed(); });
    connect(m_saveButton, &QPushButton::clicked, this, [this] { m_controller->saveToServerListButtonPressed(); });
    connect(m_connectSavedButton, &QPushButton::clicked, this,
            [this] { m_controller->connectToSavedServerButtonPressed(); });
    connect(m_savedTable, &QAbstractItemView::doubleClicked, this, [this] { m_controller->savedServerDoubleClick(); });
    // The selection model was created when the table got its model. Another setModel() call would
    // replace it, and this connection would stay on the old one.
    connect(m_savedTable->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        m_openInNewWindowAction->setEnabled(!selectedSavedServers().empty());
        m_controller->savedServerSelectionChanged();
    });
    // textEdited fires for the user's typing only. The controller's own showSavedPassword()
    // therefore does not come back to it as an edit.
    connect(m_savedPasswordField, &QLineEdit::textEdited, this,
            [this](const QString &text) { m_controller->savedPasswordDidChange(text.toStdString()); });
    connect(m_webPageButton, &QPushButton::clicked, this, [this] { m_controller->harbinwellButtonPressed(); });
}

void ConnectionAreaWidget::connectFromField()
{
    // Return in a field connects only when the button would.
    if (m_controller && m_connectButton->isEnabled() && !m_busy)
        m_controller->connectButtonPressed();
}

// The label is left alone. If attach() has run, every field that changes here also reports to the
// controller.
void ConnectionAreaWidget::prefill(const std::string &host, const std::string &port, const std::string &password)
{
    m_hostField->setText(qs(host));
    m_portField->setText(qs(port));
    m_passwordField->setText(password);
    m_connectButton->setFocus();
}

std::string ConnectionAreaWidget::labelText() const { return m_labelField->text().toStdString(); }
std::string ConnectionAreaWidget::hostText() const { return m_hostField->text().toStdString(); }
std::string ConnectionAreaWidget::portText() const { return m_portField->text().toStdString(); }
std::string ConnectionAreaWidget::passwordText() const { return m_passwordField->text().toStdString(); }
// Defined here and not in the header, because turning the pointer into a QLineEdit needs the full
// PasswordLineEdit class, which the header only declares.
QLineEdit *ConnectionAreaWidget::passwordLineEdit() const { return m_passwordField; }
QLineEdit *ConnectionAreaWidget::savedPasswordLineEdit() const { return m_savedPasswordField; }

// The button and its menu action change together; otherwise the menu would offer a command whose
// click the button ignores.
void ConnectionAreaWidget::setConnectEnabled(bool enabled)
{
    m_connectButton->setEnabled(enabled);
    m_connectAction->setEnabled(enabled);
}

void ConnectionAreaWidget::setDisconnectEnabled(bool enabled)
{
    m_disconnectButton->setEnabled(enabled);
    m_disconnectAction->setEnabled(enabled);
}

void ConnectionAreaWidget::setSaveEnabled(bool enabled)
{
    m_saveButton->setEnabled(enabled);
    m_saveAction->setEnabled(enabled);
}

void ConnectionAreaWidget::showSavedPassword(const std::string &password) { m_savedPasswordField->setText(password); }
// Without a status line function the text is dropped.
void ConnectionAreaWidget::setStatusText(const std::string &text)
{
    if (m_statusLine)
        m_statusLine(qs(text));
}

void ConnectionAreaWidget::setWebPageButtonVisible(bool visible) { m_webPageButton->setVisible(visible); }

void ConnectionAreaWidget::showSavedServers(const SavedServerList &servers)
{
    // Only the rows go; clear() would take the column headings with them. If a removed row was
    // selected, the selection changes and the controller can be called from inside this method.
    m_savedModel->removeRows(0, m_savedModel->rowCount());
    for (const auto &[label, server] : servers) {
        QList<QStandardItem *> row{new QStandardItem(qs(label)), new QStandardItem(qs(server.host)),
                                   new QStandardItem(qs(server.port))};
        for (QStandardItem *item : row)
            item->setEditable(false);
        // The model takes ownership of the items, in the column order of the headings.
        m_savedModel->appendRow(row);
    }
}

void ConnectionAreaWidget::showSavedServer(const std::string &label, const SavedServer &server)
{
    m_labelField->setText(qs(label));
    m_hostField->setText(qs(server.host));
    m_portField->setText(qs(server.port));
    // A server saved without a password empties the field, so the password of the server shown
    // before does not stay behind.
    m_passwordField->setText(server.password.value_or(std::string()));
    // Looks for the whole label in column 0; if several rows carried it, the first would be
    // selected. Selecting or clearing reports to the controller like a click in the table, unless
    // the selection stays as it was.
    const QList<QStandardItem *> rows = m_savedModel->findItems(qs(label), Qt::MatchExactly, 0);
    if (rows.isEmpty())
        m_savedTable->clearSelection();
    else
        m_savedTable->selectRow(rows.front()->row());
}

std::vector<std::string> ConnectionAreaWidget::selectedSavedServers() const
{
    QModelIndexList rows = m_savedTable->selectionModel()->selectedRows(0);
    // The selection model lists rows in no promised order. After sorting, rows picked as 2 and
    // then 0 give the label of row 0 first.
    std::sort(rows.begin(), rows.end(), [](const QModelIndex &a, const QModelIndex &b) { return a.row() < b.row(); });
    std::vector<std::string> labels;
    for (const QModelIndex &index : rows)
        labels.push_back(index.data().toString().toStdString());
    return labels;
}

void ConnectionAreaWidget::processPendingEvents()
{
    // Paints the status line and the disabled button; input waits, so no
    // second attempt can start inside this one.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// Qt keeps override cursors on a stack, so each set needs exactly one restore. Ignoring a repeated
// value keeps them paired: two calls with true and one with false still bring the normal cursor
// back.
void ConnectionAreaWidget::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

void ConnectionAreaWidget::openWebPage(const std::string &address) { QDesktopServices::openUrl(QUrl(qs(address))); }

// The same two fields as passwordLineEdit() and savedPasswordLineEdit() return, seen here through
// the interface the controller uses.
PasswordFieldView *ConnectionAreaWidget::passwordField() { return m_passwordField; }
PasswordFieldView *ConnectionAreaWidget::savedPasswordField() { return m_savedPasswordField; }

void ConnectionAreaWidget::deleteSelectionFromTableView(KeyHandlingTableView &table)
{
    // Calls for another table, or before attach(), do nothing.
    if (&table == m_savedTable && m_controller)
        m_controller->deleteSelectedSavedServers();
}

void ConnectionAreaWidget::addCommands(QMenu *menu)
{
    // Before what the menu holds already (Quit), in the order of the buttons.
    QAction *first = menu->actions().value(0);
    // Each action goes directly before `first`, so the commands end up in the order of the calls.
    // In an empty menu `first` is null, and Qt then appends instead.
    auto addCommand = [this, menu, first](const QString &title, QPushButton *button) {
        auto *action = new QAction(title, menu);
        menu->insertAction(first, action);
        // A disabled button ignores click(), so the menu obeys the same rules.
        connect(action, &QAction::triggered, button, &QPushButton::click);
        return action;
    };
    m_connectAction = addCommand(QStringLiteral("&Connect"), m_connectButton);
    m_disconnectAction = addCommand(QStringLiteral("&Disconnect"), m_disconnectButton);
    m_saveAction = addCommand(QStringLiteral("&Save to Server List"), m_saveButton);
    // This action is not kept, since none of the methods here enables or disables it.
    addCommand(QStringLiteral("Connect to Saved Ser&ver"), m_connectSavedButton);
    // The area stays the owner of this action; the menu only lists it.
    menu->insertAction(first, m_openInNewWindowAction);
    menu->insertSeparator(first);
}

} // namespace vx
