#include "records/view/RecordsView.h"

#include "records/ActionLogExport.h"
#include "records/BanDuration.h"
#include "records/RecordsTabController.h"
#include "widgets/LocaleDateText.h"
#include "widgets/SharedTableLook.h"

#include <QCheckBox>
#include <QDateTime>
#include <QDateTimeEdit>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace vx {

namespace {

// Typing pauses this long before the search runs.
constexpr int kSearchDelayMs = 250;

QString text(const std::string &value)
{
    return QString::fromStdString(value);
}

QString timeText(RecordTime time)
{
    return QString::fromStdString(localeTimeText(time));
}

QString joined(const std::vector<std::string> &values, std::size_t from = 0)
{
    QStringList list;
    for (std::size_t i = from; i < values.size(); ++i)
        list << text(values[i]);
    return list.join(QStringLiteral(", "));
}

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
    // A page shows a few hundred rows at most, so fitting the columns costs little.
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table->horizontalHeader()->setStretchLastSection(true);
    return table;
}

QStandardItemModel *makeModel(QObject *parent, const QStringList &headers)
{
    auto *model = new QStandardItemModel(0, int(headers.size()), parent);
    model->setHorizontalHeaderLabels(headers);
    return model;
}

void addRow(QStandardItemModel *model, const QStringList &cells)
{
    QList<QStandardItem *> items;
    for (const QString &cell : cells)
        items << new QStandardItem(cell);
    model->appendRow(items);
}

void showActions(QStandardItemModel *model, const std::vector<ActionRecord> &actions)
{
    model->removeRows(0, model->rowCount());
    for (const ActionRecord &a : actions)
        addRow(model,
               {timeText(a.at), text(a.login), text(a.server), text(a.what), text(a.guid), text(a.name), text(a.reason),
                a.durationSeconds > 0 ? text(BanDuration::text(a.durationSeconds)) : QString(), text(a.result)});
}

QStringList actionHeaders()
{
    return {QObject::tr("Time"),   QObject::tr("Login"),    QObject::tr("Server"),
            QObject::tr("Action"), QObject::tr("GUID"),     QObject::tr("Name"),
            QObject::tr("Reason"), QObject::tr("Duration"), QObject::tr("Result")};
}

} // namespace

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
          this, {tr("Server"), tr("GUID"), tr("Name"), tr("Reason"), tr("Expires"), tr("Set by"), tr("Set at")})),
      m_bans(makeTable(this, QStringLiteral("recordsBansTable"), m_bansModel, QAbstractItemView::ExtendedSelection)),
      m_lift(new QPushButton(tr("Lift Ban"), this)), m_serverFilter(new QLineEdit(this)),
      m_dateFilter(new QCheckBox(tr("From"), this)), m_from(new QDateTimeEdit(this)), m_to(new QDateTimeEdit(this)),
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
    auto *actionsPage = new QWidget(this);
    auto *actionsLayout = new QVBoxLayout(actionsPage);
    actionsLayout->addLayout(filters);
    actionsLayout->addWidget(m_actions);

    m_pages->setObjectName(QStringLiteral("recordsPages"));
    m_pages->addTab(playersPage, tr("Players"));
    m_pages->addTab(bansPage, tr("Bans"));
    m_pages->addTab(actionsPage, tr("Actions"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_status);
    layout->addWidget(m_pages);

    connect(m_search, &QLineEdit::textEdited, m_searchDelay, qOverload<>(&QTimer::start));
    connect(m_search, &QLineEdit::returnPressed, this, &RecordsView::search);
    connect(m_searchDelay, &QTimer::timeout, this, &RecordsView::search);
    connect(m_players->selectionModel(), &QItemSelectionModel::selectionChanged, this, &RecordsView::showPlayerActions);
    connect(m_bans->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { m_lift->setEnabled(m_bans->selectionModel()->hasSelection()); });
    connect(m_lift, &QPushButton::clicked, this, &RecordsView::liftSelectedBan);
    connect(m_serverFilter, &QLineEdit::editingFinished, this, &RecordsView::reloadActions);
    connect(m_dateFilter, &QCheckBox::toggled, this, [this](bool on) {
        m_from->setEnabled(on);
        m_to->setEnabled(on);
        reloadActions();
    });
    connect(m_from, &QDateTimeEdit::dateTimeChanged, this, &RecordsView::reloadActions);
    connect(m_to, &QDateTimeEdit::dateTimeChanged, this, &RecordsView::reloadActions);
    connect(save, &QPushButton::clicked, this, &RecordsView::saveActionsButtonPressed);
    connect(m_pages, &QTabWidget::currentChanged, this, &RecordsView::reload);

    m_status->setText(tr("The console has no records."));
    m_pages->setEnabled(false); // until attached to a store
}

RecordsView::~RecordsView()
{
    detach();
}

void RecordsView::detach()
{
    if (m_controller) {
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

void RecordsView::attach(RecordsTabController &controller, ActionLogExport &exporter)
{
    m_controller = &controller;
    m_export = &exporter;
    m_subscriptions = {
        controller.playersFound.subscribe([this](const std::vector<PlayerRecord> &found) { showFound(found); }),
        controller.playerActionsRead.subscribe(
            [this](const std::vector<ActionRecord> &actions) { showActions(m_playerActionsModel, actions); }),
        controller.bansRead.subscribe([this](const std::vector<ConsoleBan> &bans) { showBans(bans); }),
        controller.actionsRead.subscribe([this](const std::vector<ActionRecord> &actions) {
            m_shownActions = actions;
            showActions(m_actionsModel, m_shownActions);
        }),
        controller.statusChanged.subscribe([this](const std::string &text) { showStatus(text); }),
    };
    m_pages->setEnabled(controller.hasRecords());
    showStatus(controller.statusText());
    reload();
}

void RecordsView::showStatus(const std::string &text)
{
    m_status->setText(QString::fromStdString(text));
    m_status->setVisible(!text.empty());
    if (m_controller)
        m_pages->setEnabled(m_controller->hasRecords());
}

void RecordsView::search()
{
    m_searchDelay->stop();
    m_playersModel->removeRows(0, m_playersModel->rowCount());
    m_playerActionsModel->removeRows(0, m_playerActionsModel->rowCount());
    m_foundPlayers.clear();
    if (m_controller)
        m_controller->search(m_search->text().trimmed().toStdString());
}

void RecordsView::showFound(const std::vector<PlayerRecord> &players)
{
    m_playersModel->removeRows(0, m_playersModel->rowCount());
    m_playerActionsModel->removeRows(0, m_playerActionsModel->rowCount());
    m_foundPlayers = players;
    for (const PlayerRecord &p : m_foundPlayers) {
        std::vector<std::string> names;
        for (const NameSeen &name : p.names)
            names.push_back(name.plain);
        addRow(m_playersModel, {text(p.guid), names.empty() ? QString() : text(names.front()), joined(names, 1),
                                joined(p.addresses), joined(p.servers), timeText(p.firstSeen), timeText(p.lastSeen)});
    }
}

void RecordsView::showPlayerActions()
{
    m_playerActionsModel->removeRows(0, m_playerActionsModel->rowCount());
    const QModelIndexList rows = m_players->selectionModel()->selectedRows();
    if (!m_controller)
        return;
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
    m_bansModel->removeRows(0, m_bansModel->rowCount());
    m_shownBans = bans;
    for (const ConsoleBan &ban : m_shownBans)
        addRow(m_bansModel, {text(ban.server), text(ban.guid), text(ban.name), text(ban.reason),
                             ban.expiresAt ? timeText(*ban.expiresAt) : tr("Never"), text(ban.setBy),
                             timeText(ban.setAt)});
    m_lift->setEnabled(false);
}

void RecordsView::liftSelectedBan()
{
    if (!m_controller)
        return;
    std::vector<ConsoleBan> chosen;
    for (const QModelIndex &index : m_bans->selectionModel()->selectedRows())
        if (std::size_t(index.row()) < m_shownBans.size())
            chosen.push_back(m_shownBans[std::size_t(index.row())]);
    m_lift->setEnabled(false);
    m_controller->liftBans(chosen, actionsFilter());
}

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

void RecordsView::saveActionsButtonPressed()
{
    auto *dialog = new QFileDialog(this, tr("Save Actions"));
    dialog->setObjectName(QStringLiteral("saveActionsDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setNameFilters({tr("Comma-separated values (*.csv)")});
    dialog->setDefaultSuffix(QStringLiteral("csv"));
    connect(dialog, &QFileDialog::fileSelected, this, [this](const QString &file) {
        if (m_export)
            m_export->save(std::filesystem::path(QFile::encodeName(file).toStdString()), m_shownActions);
    });
    dialog->open();
}

} // namespace vx
