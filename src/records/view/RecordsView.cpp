/*
 * Turns what the administrator does on the page into calls to the controller, and fills the tables
 * when the answers come back through the five subscriptions made in attach. No request fills a
 * table directly, so an answer can arrive after the selection, the filter or the page itself has
 * changed. The vectors of found players, shown bans and shown actions hold the records behind the
 * table rows in the same order, and a row number is used as an index into them, so a table and its
 * vector must change together. The page does nothing until attach, and detach has to run before
 * the controller goes.
 */
#include "records/view/RecordsView.h"

#include "records/ActionLogExport.h"
#include "records/BanDuration.h"
#include "records/RecordsTabController.h"
#include "widgets/LocaleDateText.h"
#include "widgets/SharedTableLook.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QDateTimeEdit>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace vx {

namespace {

// Typing pauses this long before the search runs.
constexpr int kSearchDelayMs = 250;
// No column grows wider than this many average characters; a longer text is
// elided and shown whole as the cell's tooltip.
constexpr int kColumnCharacters = 40;

QString text(const std::string &value)
{
    return QString::fromStdString(value);
}

QString timeText(RecordTime time)
{
    return QString::fromStdString(localeTimeText(time));
}

// Starts at `from`, so {"a", "b", "c"} from 1 gives "b, c". A start at or past the end gives an
// empty text.
QString joined(const std::vector<std::string> &values, std::size_t from = 0)
{
    QStringList list;
    for (std::size_t i = from; i < values.size(); ++i)
        list << text(values[i]);
    return list.join(QStringLiteral(", "));
}

// The model is set here, which gives the table the selection model the constructor connects to.
// Setting another model later would replace it and leave those connections behind.
QTableView *makeTable(QWidget *parent, const QString &name, QStandardItemModel *model,
                      QAbstractItemView::SelectionMode mode)
{
    auto *table = new QTableView(parent);
    table->setObjectName(name);
    table->setModel(model);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(mode);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->verticalHeader()->hide();
    applySharedTableLook(*table);
    // The columns are fitted to their text after each filling (fitColumns),
    // and the administrator may widen them.
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    table->horizontalHeader()->setStretchLastSection(true);
    table->setTextElideMode(Qt::ElideRight);
    table->setWordWrap(false);
    return table;
}

// Each column as wide as its text, but none so wide that it pushes the
// others off the screen: a 1,000-character name is cut short (the tooltip
// holds it whole) and the other columns keep their own widths.
void fitColumns(QTableView *table)
{
    QHeaderView *header = table->horizontalHeader();
    // The limit is in pixels of the table's own font: at an average of 7 pixels a character it is
    // 40 * 7 = 280.
    const int widest = table->fontMetrics().averageCharWidth() * kColumnCharacters;
    for (int column = 0; column < header->count(); ++column) {
        // Fitted first and cut back after, so a short column stays narrow. This runs again after a
        // filling and then replaces widths set by hand.
        table->resizeColumnToContents(column);
        if (header->sectionSize(column) > widest)
            header->resizeSection(column, widest);
    }
}

// Starts with the headers and no rows. The tables are emptied with removeRows, because clear() on
// the model would take the headers away too.
QStandardItemModel *makeModel(QObject *parent, const QStringList &headers)
{
    auto *model = new QStandardItemModel(0, int(headers.size()), parent);
    model->setHorizontalHeaderLabels(headers);
    return model;
}

// The cells must come in the order of the model's headers, since nothing here matches them by
// name. The model owns the items once the row is appended.
void addRow(QStandardItemModel *model, const QStringList &cells)
{
    QList<QStandardItem *> items;
    for (const QString &cell : cells) {
        auto *item = new QStandardItem(cell);
        if (cell.size() > kColumnCharacters)
            item->setToolTip(cell);
        items << item;
    }
    model->appendRow(items);
}

// Adds the actions from `from` on; the rows before are shown already.
void showActions(QStandardItemModel *model, const std::vector<ActionRecord> &actions, std::size_t from = 0)
{
    // From zero the whole list is new, so the old rows go first. With 200 rows shown and `from` at
    // 200, the rows stay and the records from index 200 are added below.
    if (from == 0)
        model->removeRows(0, model->rowCount());
    for (std::size_t i = from; i < actions.size(); ++i) {
        const ActionRecord &a = actions[i];
        // Nine cells in the order of actionHeaders; a change to one needs the same change to the
        // other. A duration of zero or less leaves its cell empty.
        addRow(model,
               {timeText(a.at), text(a.login), text(a.server), text(a.what), text(a.guid), text(a.name), text(a.reason),
                a.durationSeconds > 0 ? text(BanDuration::text(a.durationSeconds)) : QString(), text(a.result)});
    }
}

// Shared by the table of one player's actions and the log of all actions, which showActions fills
// alike.
QStringList actionHeaders()
{
    return {QObject::tr("Time"),   QObject::tr("Login"),    QObject::tr("Server"),
            QObject::tr("Action"), QObject::tr("GUID"),     QObject::tr("Name"),
            QObject::tr("Reason"), QObject::tr("Duration"), QObject::tr("Result")};
}

} // namespace

// The members are built in the order the class declares them, and each table takes its model as an
// argument, so a model must stay declared before its table.
RecordsView::RecordsView(QWidget *parent)
    : QWidget(parent), m_pages(new QTabWidget(this)), m_status(new QLabel(this)), m_search(new QLineEdit(this)),
      m_searchDelay(new QTimer(this)),
      m_playersModel(makeModel(this, {tr("GUID"), tr("Name"), tr("Aliases"), tr("Addresses"), tr("Servers"),
                                      tr("First seen"), tr("Last seen")})),
      m_players(
          makeTable(this, QStringLiteral("recordsPlayersTable"), m_playersModel, QAbstractItemView::SingleSelection)),
      m_playerActionsModel(makeModel(this, actionHeaders())),
      m_playerActions(makeTable(this, QStringLiteral("recordsPlayerActionsTable"), m_playerActionsModel,
                                QAbstractItemView::NoSelection)),
      m_bansModel(makeModel(
          this, {tr("Server"), tr("Applies to"), tr("GUID"), tr("Name"), tr("Reason"), tr("Expires"), tr("Set by"),
                 tr("Set at")})),
      m_bans(makeTable(this, QStringLiteral("recordsBansTable"), m_bansModel, QAbstractItemView::ExtendedSelection)),
      m_lift(new QPushButton(tr("Lift Ban"), this)), m_serverFilter(new QLineEdit(this)),
      m_dateFilter(new QCheckBox(tr("From"), this)), m_from(new QDateTimeEdit(this)), m_to(new QDateTimeEdit(this)),
      m_actionsCount(new QLabel(this)), m_moreActions(new QPushButton(tr("Show More"), this)),
      m_actionsModel(makeModel(this, actionHeaders())),
      m_actions(makeTable(this, QStringLiteral("recordsActionsTable"), m_actionsModel, QAbstractItemView::NoSelection))
{
    setObjectName(QStringLiteral("RecordsView"));
    m_status->setObjectName(QStringLiteral("recordsStatus"));
    m_status->setWordWrap(true);

    // Players.
    m_search->setObjectName(QStringLiteral("recordsSearch"));
    m_search->setPlaceholderText(tr("Part of a name, a GUID or the start of an address"));
    m_search->setClearButtonEnabled(true);
    // Each edit starts the timer again, so letters typed at 0, 100 and 200 ms lead to one search
    // at 450 ms.
    m_searchDelay->setSingleShot(true);
    m_searchDelay->setInterval(kSearchDelayMs);
    auto *playersPage = new QWidget(this);
    auto *split = new QSplitter(Qt::Vertical, playersPage);
    split->addWidget(m_players);
    split->addWidget(m_playerActions);
    auto *playersLayout = new QVBoxLayout(playersPage);
    playersLayout->addWidget(m_search);
    playersLayout->addWidget(split);

    // Bans.
    m_lift->setObjectName(QStringLiteral("liftBan"));
    // Stays off until a ban is selected; the selection handler below turns it on.
    m_lift->setEnabled(false);
    auto *bansPage = new QWidget(this);
    auto *bansButtons = new QHBoxLayout;
    bansButtons->addStretch();
    bansButtons->addWidget(m_lift);
    auto *bansLayout = new QVBoxLayout(bansPage);
    bansLayout->addWidget(m_bans);
    bansLayout->addLayout(bansButtons);

    // Actions.
    m_serverFilter->setObjectName(QStringLiteral("actionsServer"));
    m_serverFilter->setPlaceholderText(tr("Every server"));
    m_dateFilter->setObjectName(QStringLiteral("actionsDateFilter"));
    m_from->setObjectName(QStringLiteral("actionsFrom"));
    m_to->setObjectName(QStringLiteral("actionsTo"));
    const QDateTime now = QDateTime::currentDateTime();
    // A week back to a day ahead, so actions taken while the page is open still fall inside the
    // range. Set before the signals are connected, so filling the fields asks for no reload.
    m_from->setDateTime(now.addDays(-7));
    m_to->setDateTime(now.addDays(1));
    m_from->setCalendarPopup(true);
    m_to->setCalendarPopup(true);
    m_from->setEnabled(false);
    m_to->setEnabled(false);
    auto *save = new QPushButton(tr("Save as CSV…"), this);
    save->setObjectName(QStringLiteral("saveActions"));
    auto *filters = new QHBoxLayout;
    filters->addWidget(new QLabel(tr("Server:"), this));
    filters->addWidget(m_serverFilter);
    filters->addWidget(m_dateFilter);
    filters->addWidget(m_from);
    filters->addWidget(new QLabel(tr("to"), this));
    filters->addWidget(m_to);
    filters->addStretch();
    filters->addWidget(save);
    m_actionsCount->setObjectName(QStringLiteral("actionsCount"));
    m_moreActions->setObjectName(QStringLiteral("moreActions"));
    // Hidden until showActionsCount finds that there are more rows than those shown.
    m_moreActions->setVisible(false);
    auto *actionsFoot = new QHBoxLayout;
    actionsFoot->addWidget(m_actionsCount);
    actionsFoot->addStretch();
    actionsFoot->addWidget(m_moreActions);
    auto *actionsPage = new QWidget(this);
    auto *actionsLayout = new QVBoxLayout(actionsPage);
    actionsLayout->addLayout(filters);
    actionsLayout->addWidget(m_actions);
    actionsLayout->addLayout(actionsFoot);

    m_pages->setObjectName(QStringLiteral("recordsPages"));
    m_pages->addTab(playersPage, tr("Players"));
    m_pages->addTab(bansPage, tr("Bans"));
    m_pages->addTab(actionsPage, tr("Actions"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_status);
    layout->addWidget(m_pages);

    // textEdited comes from typing and not from setText, so a text set by code starts no search.
    // The overload without arguments keeps the interval set above.
    connect(m_search, &QLineEdit::textEdited, m_searchDelay, qOverload<>(&QTimer::start));
    // Enter does not wait for the delay; search stops the timer, so the same text is not searched
    // twice.
    connect(m_search, &QLineEdit::returnPressed, this, &RecordsView::search);
    connect(m_searchDelay, &QTimer::timeout, this, &RecordsView::search);
    connect(m_players->selectionModel(), &QItemSelectionModel::selectionChanged, this, &RecordsView::showPlayerActions);
    connect(m_bans->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { m_lift->setEnabled(m_bans->selectionModel()->hasSelection()); });
    connect(m_lift, &QPushButton::clicked, this, &RecordsView::liftSelectedBan);
    // Comes on Enter or when the field loses the focus, so the log is not read again for each
    // letter.
    connect(m_serverFilter, &QLineEdit::editingFinished, this, &RecordsView::reloadActions);
    // The dates count only while the box is ticked, so ticking or clearing it changes the filter
    // and the log is read again.
    connect(m_dateFilter, &QCheckBox::toggled, this, [this](bool on) {
        m_from->setEnabled(on);
        m_to->setEnabled(on);
        reloadActions();
    });
    connect(m_from, &QDateTimeEdit::dateTimeChanged, this, &RecordsView::reloadActions);
    connect(m_to, &QDateTimeEdit::dateTimeChanged, this, &RecordsView::reloadActions);
    connect(save, &QPushButton::clicked, this, &RecordsView::saveActionsButtonPressed);
    connect(m_moreActions, &QPushButton::clicked, this, &RecordsView::showMoreActions);
    // Connected after the pages are added, since adding the first one changes the current page as
    // well.
    connect(m_pages, &QTabWidget::currentChanged, this, &RecordsView::reload);

    m_status->setText(tr("The console has no records."));
    m_pages->setEnabled(false); // until attached to a store
}

// The subscriptions hold `this`, so they must end before the page does.
RecordsView::~RecordsView()
{
    detach();
}

// Needs the controller still alive, as it unsubscribes from it. A second call finds no controller
// and has nothing left to end. The rows already shown stay in the tables.
void RecordsView::detach()
{
    if (m_controller) {
        // The numbers 0 to 4 are the order of the list in attach; a subscription added or moved
        // there must be added or moved here.
        m_controller->playersFound.unsubscribe(m_subscriptions[0]);
        m_controller->playerActionsRead.unsubscribe(m_subscriptions[1]);
        m_controller->bansRead.unsubscribe(m_subscriptions[2]);
        m_controller->actionsRead.unsubscribe(m_subscriptions[3]);
        m_controller->statusChanged.unsubscribe(m_subscriptions[4]);
    }
    m_controller = nullptr;
    m_export = nullptr;
    m_subscriptions.clear();
}

// Expects a detached page, because the new subscription ids replace the old ones. Both arguments
// are kept as plain pointers and must outlive the attachment.
void RecordsView::attach(RecordsTabController &controller, ActionLogExport &exporter)
{
    m_controller = &controller;
    m_export = &exporter;
    // Subscribed before the reload below, so no answer to it is missed. A braced list is evaluated
    // from left to right, which gives the ids the order detach counts on.
    m_subscriptions = {
        controller.playersFound.subscribe([this](const std::vector<PlayerRecord> &found) { showFound(found); }),
        controller.playerActionsRead.subscribe(
            [this](const std::vector<ActionRecord> &actions) {
                showActions(m_playerActionsModel, actions);
                fitColumns(m_playerActions);
            }),
        controller.bansRead.subscribe([this](const std::vector<ConsoleBan> &bans) { showBans(bans); }),
        controller.actionsRead.subscribe([this](const ActionsPage &page) { showActionsPage(page); }),
        controller.statusChanged.subscribe([this](const std::string &text) { showStatus(text); }),
    };
    // statusChanged tells of later changes, so the present state is asked for once here.
    m_pages->setEnabled(controller.hasRecords());
    showStatus(controller.statusText());
    reload();
}

// An empty text hides the label. The controller is asked about its records with each status, which
// is how the pages are turned off when the store goes away and on again when it returns.
void RecordsView::showStatus(const std::string &text)
{
    m_status->setText(QString::fromStdString(text));
    m_status->setVisible(!text.empty());
    if (m_controller)
        m_pages->setEnabled(m_controller->hasRecords());
}

// Runs from the timer, from Enter or from a direct call. The old players and their actions go at
// once, before the answer, so they do not stand under a new search text.
void RecordsView::search()
{
    m_searchDelay->stop();
    m_playersModel->removeRows(0, m_playersModel->rowCount());
    m_playerActionsModel->removeRows(0, m_playerActionsModel->rowCount());
    m_foundPlayers.clear();
    if (m_controller)
        m_controller->search(m_search->text().trimmed().toStdString());
}

// Replaces the players and empties the actions table, whose rows belonged to a player of the
// former list.
void RecordsView::showFound(const std::vector<PlayerRecord> &players)
{
    m_playersModel->removeRows(0, m_playersModel->rowCount());
    m_playerActionsModel->removeRows(0, m_playerActionsModel->rowCount());
    m_foundPlayers = players;
    for (const PlayerRecord &p : m_foundPlayers) {
        // The first name fills the Name column and the rest become the aliases: names a, b and c
        // show as "a" and "b, c". A player without names leaves both cells empty.
        std::vector<std::string> names;
        for (const NameSeen &name : p.names)
            names.push_back(name.plain);
        addRow(m_playersModel, {text(p.guid), names.empty() ? QString() : text(names.front()), joined(names, 1),
                                joined(p.addresses), joined(p.servers), timeText(p.firstSeen), timeText(p.lastSeen)});
    }
    fitColumns(m_players);
}

// The former player's actions go before the new ones are asked for, so they are not shown beside
// another name in the meantime.
void RecordsView::showPlayerActions()
{
    m_playerActionsModel->removeRows(0, m_playerActionsModel->rowCount());
    const QModelIndexList rows = m_players->selectionModel()->selectedRows();
    if (!m_controller)
        return;
    // The selection also changes while the rows are being replaced, so the row is checked against
    // the vector. Without a usable row an empty GUID goes to the controller.
    const bool chosen = !rows.isEmpty() && std::size_t(rows.front().row()) < m_foundPlayers.size();
    m_controller->showPlayerActions(chosen ? m_foundPlayers[std::size_t(rows.front().row())].guid : std::string());
}

void RecordsView::reload()
{
    if (m_controller)
        m_controller->reload(actionsFilter());
}

void RecordsView::showBans(const std::vector<ConsoleBan> &bans)
{
    // The list comes back when it is read: the bans chosen before stay chosen.
    std::vector<std::int64_t> chosen;
    // Remembered by id, since rows may move: with ids 7, 8, 9 and 8 chosen, a new list 9, 8
    // selects 8 again at row 1. It must be done before m_shownBans is replaced, because the rows
    // still refer to the old list.
    for (const QModelIndex &index : m_bans->selectionModel()->selectedRows())
        if (std::size_t(index.row()) < m_shownBans.size())
            chosen.push_back(m_shownBans[std::size_t(index.row())].id);
    m_bansModel->removeRows(0, m_bansModel->rowCount());
    m_shownBans = bans;
    // A ban without an expiry time shows "Never".
    for (const ConsoleBan &ban : m_shownBans)
        addRow(m_bansModel, {text(ban.server), QString::fromUtf8(banScopeText(ban.scope)), text(ban.guid), text(ban.name), text(ban.reason),
                             ban.expiresAt ? timeText(*ban.expiresAt) : tr("Never"), text(ban.setBy),
                             timeText(ban.setAt)});
    fitColumns(m_bans);
    // Selecting a row below turns the button on again through the selection signal; if nothing
    // gets selected it stays off.
    m_lift->setEnabled(false);
    if (!m_afterLift) {
        // Select adds to the selection, so several bans can be chosen again one after another. A
        // ban no longer in the list drops out of it.
        for (std::size_t row = 0; row < m_shownBans.size(); ++row)
            if (std::find(chosen.begin(), chosen.end(), m_shownBans[row].id) != chosen.end())
                m_bans->selectionModel()->select(m_bansModel->index(int(row), 0),
                                                 QItemSelectionModel::Select | QItemSelectionModel::Rows);
        return;
    }
    // Used for one list and then cleared, so later refreshes go back to keeping the selection by
    // id.
    const AfterLift after = *m_afterLift;
    m_afterLift.reset();
    // After lifting row 2 of five, four are left and min(2, 3) selects row 2, the ban that
    // followed. After lifting the last, row 4, min(4, 3) selects row 3, the new last one.
    if (m_bansModel->rowCount() > 0)
        m_bans->selectRow(std::min(after.row, m_bansModel->rowCount() - 1));
    // Checked after the row is selected, because that is what enables the Lift button again. If
    // the widget is gone or still disabled, as the button is with an empty list, the table takes
    // the focus.
    if (after.focused && after.focused->isEnabled())
        after.focused->setFocus();
    else
        m_bans->setFocus();
}

// Works on copies of the selected bans, so a list arriving later does not change what was chosen.
void RecordsView::liftSelectedBan()
{
    if (!m_controller)
        return;
    std::vector<ConsoleBan> chosen;
    int firstRow = -1;
    for (const QModelIndex &index : m_bans->selectionModel()->selectedRows())
        if (std::size_t(index.row()) < m_shownBans.size()) {
            chosen.push_back(m_shownBans[std::size_t(index.row())]);
            // The selected rows need not come in order, so the smallest is kept: rows 4 and then 2
            // give 2.
            firstRow = firstRow < 0 ? index.row() : std::min(firstRow, index.row());
        }
    // Read before liftBans, as a question asked there would take the focus away.
    QWidget *focused = QApplication::focusWidget();
    // When this is false nothing is remembered, and the next list keeps its selection as usual.
    // The place is stored after the call returns, so it relies on the new list coming later and
    // not during the call.
    if (!m_controller->liftBans(chosen, actionsFilter()))
        return;
    // When the list comes back the next ban takes the lifted one's place,
    // so the focus and the keyboard stay where they were.
    m_afterLift = AfterLift{firstRow, focused};
}

// Read from the fields at the moment of each request. Without the tick `from` and `to` keep their
// defaults; with it they are seconds since the epoch. Spaces around the server name are dropped.
ActionFilter RecordsView::actionsFilter() const
{
    ActionFilter filter;
    filter.server = m_serverFilter->text().trimmed().toStdString();
    if (m_dateFilter->isChecked()) {
        filter.from = m_from->dateTime().toSecsSinceEpoch();
        filter.to = m_to->dateTime().toSecsSinceEpoch();
    }
    return filter;
}

void RecordsView::reloadActions()
{
    if (m_controller)
        m_controller->reloadActions(actionsFilter());
}

void RecordsView::showMoreActions()
{
    // The rows already held are the offset of the next page: with 200 shown it starts at row 200.
    if (m_controller)
        m_controller->moreActions(actionsFilter(), m_shownActions.size());
}

// Offset zero starts the list anew; another page must begin exactly where the shown rows end. If
// Show More is pressed twice at 200 rows, two pages for offset 200 may come: the first makes the
// list longer and the second no longer matches and is dropped. A late page for a longer, former
// list is dropped the same way.
void RecordsView::showActionsPage(const ActionsPage &page)
{
    if (page.offset == 0)
        m_shownActions.clear();
    else if (page.offset != m_shownActions.size())
        return; // for rows no longer shown
    // A page may come without a total; the last known one then stays.
    if (page.total)
        m_actionsTotal = *page.total;
    // Taken before the insert, so it marks the first new row for showActions.
    const std::size_t from = m_shownActions.size();
    m_shownActions.insert(m_shownActions.end(), page.rows.begin(), page.rows.end());
    showActions(m_actionsModel, m_shownActions, from);
    // Fitted for the first page alone, so widths set by hand survive Show More.
    if (from == 0)
        fitColumns(m_actions);
    showActionsCount();
}

void RecordsView::showActionsCount()
{
    const qlonglong shown = qlonglong(m_shownActions.size());
    // The total may be older than the rows. With 160 rows and a total of 150 the label says 160 of
    // 160, and the button is hidden.
    const qlonglong total = std::max<qlonglong>(m_actionsTotal, shown);
    const QLocale locale;
    m_actionsCount->setText(tr("%1 of %2 shown").arg(locale.toString(shown), locale.toString(total)));
    m_moreActions->setVisible(shown < total);
}

// open() returns at once, so the chosen file arrives through the signal. The dialog deletes itself
// when closed, and a cancelled one saves nothing.
void RecordsView::saveActionsButtonPressed()
{
    auto *dialog = new QFileDialog(this, tr("Save Actions"));
    dialog->setObjectName(QStringLiteral("saveActionsDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setNameFilters({tr("Comma-separated values (*.csv)")});
    // Added to a name typed without a suffix: "log" becomes "log.csv".
    dialog->setDefaultSuffix(QStringLiteral("csv"));
    connect(dialog, &QFileDialog::fileSelected, this,
            [this](const QString &file) { saveActions(std::filesystem::path(QFile::encodeName(file).toStdString())); });
    dialog->open();
}

void RecordsView::saveActions(const std::filesystem::path &file)
{
    if (!m_export || !m_controller)
        return;
    // Every action of the filter, not only the rows shown, read on the
    // records thread; the file is written when they come.
    QPointer<RecordsView> self(this);
    // The filter is read now, after the file was chosen. The answer may come when the page is
    // gone, so it holds a guarded pointer and its own copy of the path.
    m_controller->readAllActions(actionsFilter(), [self, file](std::vector<ActionRecord> actions, RecordsResult read) {
        // detach clears m_export, so an answer that comes after it is dropped, even if the page
        // still exists.
        if (!self || !self->m_export)
            return;
        // A failed read goes to the exporter with its error instead of being saved as an empty
        // log.
        if (read.ok)
            self->m_export->save(file, actions);
        else
            self->m_export->notSaved(file, read.error);
    });
}

} // namespace vx
