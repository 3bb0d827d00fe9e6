/*
 * Shows the player table with its buttons and refresh controls, and passes what the administrator
 * does to the controllers given in attach. It is also the table those controllers read and fill.
 * Rows live in the model in the order they were given, while the screen shows the proxy's sorted
 * order, so row numbers are translated whenever they cross between the two. The message and save
 * dialogs open without blocking and deliver their results through signals.
 */
#include "players/view/PlayersView.h"


#include "players/PlayerCommands.h"
#include "players/PlayerListController.h"
#include "players/PlayerListExport.h"
#include "players/view/PlayerSendMessage.h"
#include "players/view/PlayerTableModel.h"
#include "widgets/SharedTableLook.h"

#include <QCheckBox>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelection>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace vx {

PlayersView::PlayersView(QWidget *parent)
    : QWidget(parent), m_model(new PlayerTableModel(this)), m_proxy(new PlayerSortProxy(this)),
      m_table(new QTableView(this)), m_autoUpdate(new QCheckBox(tr("Refresh every"), this)),
      m_interval(new QSpinBox(this)), m_message(new PlayerSendMessage(this))
{
    setObjectName(QStringLiteral("PlayersView"));
    m_proxy->setSourceModel(m_model);
    m_table->setObjectName(QStringLiteral("playersTable"));
    m_table->setModel(m_proxy);
    m_table->setSortingEnabled(true);
    // From here on the proxy sorts, so a row number of the table is in general not an index into
    // the model's rows.
    m_table->sortByColumn(0, Qt::AscendingOrder);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->verticalHeader()->hide();
    applySharedTableLook(*m_table);
    // A server holds at most a few dozen players, so fitting every column
    // to its contents on each refresh costs nothing; the name takes the rest.
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Uses the enumerator as a column number, so its value must match the place of Name in
    // kPlayerColumns.
    m_table->horizontalHeader()->setSectionResizeMode(int(PlayerColumn::Name), QHeaderView::Stretch);

    m_autoUpdate->setObjectName(QStringLiteral("autoUpdatePlayers"));
    m_interval->setObjectName(QStringLiteral("autoUpdatePlayersTime"));
    // The same bounds the controller holds the interval to, so the box can show any value it
    // reports.
    m_interval->setRange(int(PlayerListController::kMinimumIntervalSeconds),
                         int(PlayerListController::kMaximumIntervalSeconds));
    m_interval->setSuffix(tr(" s"));
    // The value is reported when editing ends; otherwise typing 120 would report 12 on the way and
    // set the timer to it.
    m_interval->setKeyboardTracking(false);

    auto *buttons = new QHBoxLayout;
    // The slots look up the controller pointers at the click, not here, so the buttons can be
    // wired before attach has set them.
    auto addButton = [this, buttons](const QString &objectName, const QString &title, auto slot) {
        auto *button = new QPushButton(title, this);
        button->setObjectName(objectName);
        connect(button, &QPushButton::clicked, this, slot);
        buttons->addWidget(button);
    };
    addButton(QStringLiteral("refreshPlayers"), tr("Refresh"), [this] { m_list->refreshPlayersButtonPressed(); });
    addButton(QStringLiteral("kickPlayer"), tr("Kick"), [this] { selectedActionButtonPressed(SelectedAction::Kick); });
    addButton(QStringLiteral("banPlayer"), tr("Ban"), [this] { selectedActionButtonPressed(SelectedAction::Ban); });
    addButton(QStringLiteral("tempBanPlayer"), tr("Temp ban"),
              [this] { selectedActionButtonPressed(SelectedAction::TempBan); });
    addButton(QStringLiteral("messagePlayer"), tr("Message…"), [this] { messagePlayerButtonPressed(); });
    addButton(QStringLiteral("kickAll"), tr("Kick all"), [this] { m_commands->kickAll(); });
    buttons->addStretch();
    addButton(QStringLiteral("savePlayerList"), tr("Save list…"), [this] { savePlayerListButtonPressed(); });

    auto *refresh = new QHBoxLayout;
    refresh->addWidget(m_autoUpdate);
    refresh->addWidget(m_interval);
    refresh->addStretch();

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_table);
    layout->addLayout(buttons);
    layout->addLayout(refresh);

    connect(m_autoUpdate, &QCheckBox::toggled, this, [this](bool on) { m_list->autoupdatePlayerChanged(on); });
    connect(m_interval, &QSpinBox::valueChanged, this,
            [this](int seconds) { m_list->autoupdatePlayerTimeChanged(seconds); });
    // finished comes after Send and Cancel alike; a cancelled dialog has emptied its field, so the
    // commands receive an empty string.
    connect(m_message, &QDialog::finished, this,
            [this] { m_commands->sendMessagePanelDidEnd(m_message->messageString()); });

    setEnabled(false); // until the controllers are attached
}

PlayersView::~PlayersView() = default;

void PlayersView::attach(PlayerListController &list, PlayerCommands &commands, PlayerListExport &exporter)
{
    m_list = &list;
    m_commands = &commands;
    m_export = &exporter;
    // Needs m_list, so the pointers are set first; the page is enabled last, once its controls
    // show the stored settings.
    syncAutoUpdateControls();
    setEnabled(true);
}

void PlayersView::syncAutoUpdateControls()
{
    // Setting the controls below would emit their change signals and call the controller as if the
    // administrator had edited them. The blockers end with this function.
    const QSignalBlocker blockCheck(m_autoUpdate);
    const QSignalBlocker blockInterval(m_interval);
    m_autoUpdate->setChecked(m_list->autoUpdateEnabled());
    m_interval->setValue(int(m_list->autoUpdateSeconds()));
}

int PlayersView::sourceRow(int proxyRow) const
{
    // With clients 7, 3, 5 in the model and the table sorted by client, proxy row 0 is client 3,
    // which is source row 1.
    return m_proxy->mapToSource(m_proxy->index(proxyRow, 0)).row();
}

std::vector<PlayerInst> PlayersView::arrangedRows() const
{
    std::vector<PlayerInst> rows;
    rows.reserve(m_model->rows().size());
    for (int r = 0; r < m_proxy->rowCount(); ++r)
        rows.push_back(m_model->rows()[std::size_t(sourceRow(r))]);
    return rows;
}

std::vector<PlayerInst> PlayersView::selectedRows() const
{
    std::vector<int> proxyRows;
    for (const QModelIndex &index : m_table->selectionModel()->selectedRows())
        proxyRows.push_back(index.row());
    // The selection model promises no order, so proxy rows are sorted to get table order: rows
    // picked as 5, then 2 come back as 2, 5.
    std::sort(proxyRows.begin(), proxyRows.end());
    std::vector<PlayerInst> rows;
    for (int r : proxyRows)
        rows.push_back(m_model->rows()[std::size_t(sourceRow(r))]);
    return rows;
}

void PlayersView::showRows(std::vector<PlayerInst> rows, const std::vector<std::size_t> &selected)
{
    // Has to come first: the reset clears the selection, and the indices in `selected` refer to
    // the new rows.
    m_model->setRows(std::move(rows));
    QItemSelection selection;
    for (std::size_t row : selected) {
        // `selected` counts in model order, but the selection belongs to the proxy the table
        // shows.
        const QModelIndex index = m_proxy->mapFromSource(m_model->index(int(row), 0));
        selection.select(index, index);
    }
    // One cell per row is enough, as the Rows flag widens it to the full row. An empty selection
    // leaves nothing selected.
    m_table->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}


void PlayersView::selectedActionButtonPressed(SelectedAction action)
{
    // A handler, when set, takes the action over entirely and the commands are not called.
    if (m_actionHandler) {
        m_actionHandler(action);
        return;
    }
    switch (action) {
    case SelectedAction::Kick:
        m_commands->kickPlayerButtonPressed();
        break;
    case SelectedAction::Ban:
        m_commands->banPlayerButtonPressed();
        break;
    case SelectedAction::TempBan:
        m_commands->tempBanPlayerButtonPressed();
        break;
    }
}

void PlayersView::messagePlayerButtonPressed()
{
    // The text of the last sent message is still in the field.
    m_message->reset();
    m_message->open();
}

void PlayersView::savePlayerListButtonPressed()
{
    auto *dialog = new QFileDialog(this, tr("Save Player List"));
    dialog->setObjectName(QStringLiteral("savePlayerListDialog"));
    // open() below returns while the dialog is still showing, so it lives on the heap and deletes
    // itself when closed.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setWindowModality(Qt::WindowModal);
    const QString textFilter = tr("Text (*.txt)");
    const QString csvFilter = tr("Comma-separated values (*.csv)");
    dialog->setNameFilters({textFilter, csvFilter});
    dialog->setDefaultSuffix(QStringLiteral("txt"));
    // The suffix goes to names typed without one, and the exporter picks the layout by it:
    // "players" under the CSV filter becomes players.csv, with commas. A typed extension stays, so
    // "players.csv" is comma-separated under the text filter too.
    connect(dialog, &QFileDialog::filterSelected, dialog, [dialog, csvFilter](const QString &filter) {
        dialog->setDefaultSuffix(filter == csvFilter ? QStringLiteral("csv") : QStringLiteral("txt"));
    });
    connect(dialog, &QFileDialog::fileSelected, this, [this](const QString &file) {
        // The returned flag is not needed here, since the exporter has already shown an alert for
        // a failed write.
        m_export->savePlayerList(std::filesystem::path(QFile::encodeName(file).toStdString()));
    });
    dialog->open();
}

} // namespace vx
