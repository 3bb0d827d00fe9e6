/*
 * Builds the page in code and passes data two ways between it and the controller. Text, rows and
 * the state of Apply come in through the show methods; presses, double-clicks and the Delete key
 * go out as calls on m_controller. That pointer is null until attach, so the constructor leaves
 * the whole page disabled and attach has to run before the page is of use. Rows are exchanged as
 * positions, which hold only while the tables keep the order in which they were filled.
 */
#include "playlists/view/PlaylistsView.h"

#include "playlists/PlaylistController.h"
#include "widgets/KeyHandlingTableView.h"
#include "widgets/SharedTableLook.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace vx {

namespace {

QString qs(const std::string &text) { return QString::fromStdString(text); }

// A fresh item on each call: the model it is appended to takes ownership, so one item cannot stand
// in two places.
QStandardItem *cell(const QString &text)
{
    auto *item = new QStandardItem(text);
    item->setEditable(false);
    return item;
}

// Call it once the model is set, as the constructor does.
void setUpTable(QTableView *table, QAbstractItemView::SelectionMode mode)
{
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(mode);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setAlternatingRowColors(true);
    table->setShowGrid(false);
    table->setWordWrap(false);
    table->verticalHeader()->hide();
    applySharedTableLook(*table);
    table->horizontalHeader()->setHighlightSections(false);
    table->horizontalHeader()->setStretchLastSection(true);
}

// Rows in rising order, whatever order they were selected in: row 5 clicked and then row 2 added
// gives 2, 5. The table needs a model by then, since the selection model comes with it. Nothing
// selected gives an empty list.
std::vector<std::size_t> selectedRowsOf(const QTableView *table)
{
    std::vector<std::size_t> rows;
    // selectedRows() gives one index a row, where selectedIndexes() would give one a cell and so
    // repeat each row.
    for (const QModelIndex &index : table->selectionModel()->selectedRows())
        rows.push_back(std::size_t(index.row()));
    std::sort(rows.begin(), rows.end());
    return rows;
}

} // namespace

PlaylistsView::PlaylistsView(QWidget *parent)
    : QWidget(parent), m_current(new QLineEdit(this)), m_playlistsModel(new QStandardItemModel(0, 3, this)),
      m_playlistsTable(new QTableView(this)), m_exclusionsModel(new QStandardItemModel(0, 2, this)),
      m_exclusionsTable(new KeyHandlingTableView(this)), m_start(new QPushButton(tr("&Start Playlist"), this)),
      m_add(new QPushButton(tr("&Add Exclusion…"), this)), m_apply(new QPushButton(tr("A&pply"), this)),
      m_unapplied(new QLabel(this))
{
    setObjectName(QStringLiteral("PlaylistsView"));

    m_current->setObjectName(QStringLiteral("currentPlaylist"));
    m_current->setAccessibleName(tr("Current playlist"));
    m_current->setReadOnly(true);
    // Tab passes the field by, but a click still puts the cursor in it, so the name can be marked
    // and copied.
    m_current->setFocusPolicy(Qt::ClickFocus);
    auto *currentLabel = new QLabel(tr("Current playlist:"), this);
    currentLabel->setBuddy(m_current);

    m_playlistsModel->setHorizontalHeaderLabels({tr("#"), tr("Name"), tr("Description")});
    m_playlistsTable->setObjectName(QStringLiteral("playlistsTable"));
    m_playlistsTable->setAccessibleName(tr("Playlists"));
    m_playlistsTable->setModel(m_playlistsModel);
    setUpTable(m_playlistsTable, QAbstractItemView::SingleSelection);
    // The header has sections only after setModel, so column sizes are set below it. The number
    // column follows its contents, the name starts at 220 pixels and the description takes the
    // rest.
    m_playlistsTable->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    m_playlistsTable->horizontalHeader()->resizeSection(1, 220);
    m_start->setObjectName(QStringLiteral("startPlaylist"));
    m_start->setToolTip(tr("Start the selected playlist; a double-click in the table does the same"));

    m_exclusionsModel->setHorizontalHeaderLabels({tr("Gametype"), tr("Map")});
    m_exclusionsTable->setObjectName(QStringLiteral("exclusionsTable"));
    m_exclusionsTable->setAccessibleName(tr("Playlist exclusions"));
    m_exclusionsTable->setToolTip(tr("Maps, gametypes and pairs the playlists skip; Delete removes the selected rows"));
    m_exclusionsTable->setModel(m_exclusionsModel);
    // Several rows can be selected here, unlike in the playlist table, because Delete works on the
    // whole selection.
    setUpTable(m_exclusionsTable, QAbstractItemView::ExtendedSelection);
    // With the last section stretching as well, the two columns share the width.
    m_exclusionsTable->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    // The table hands its Delete key to this page, which answers in deleteSelectionFromTableView.
    m_exclusionsTable->setKeyHandlingDelegate(this);
    m_add->setObjectName(QStringLiteral("addExclusion"));
    m_apply->setObjectName(QStringLiteral("applyExclusions"));
    m_apply->setToolTip(tr("Write the exclusion list to the server"));
    // Nothing to write yet; from here on showUnapplied alone decides.
    m_apply->setEnabled(false);
    m_unapplied->setObjectName(QStringLiteral("unappliedExclusions"));

    auto *currentRow = new QHBoxLayout;
    currentRow->addWidget(currentLabel);
    currentRow->addWidget(m_current, 1);

    auto *playlistsBox = new QGroupBox(tr("Playlists"), this);
    // Adding the table to this layout makes the box its parent in place of the page.
    auto *playlistsColumn = new QVBoxLayout(playlistsBox);
    playlistsColumn->addWidget(m_playlistsTable, 1);
    auto *startRow = new QHBoxLayout;
    startRow->addStretch(1);
    startRow->addWidget(m_start);
    playlistsColumn->addLayout(startRow);

    auto *exclusionsBox = new QGroupBox(tr("Exclusions"), this);
    auto *exclusionsColumn = new QVBoxLayout(exclusionsBox);
    exclusionsColumn->addWidget(m_exclusionsTable, 1);
    auto *exclusionButtons = new QHBoxLayout;
    exclusionButtons->addWidget(m_add);
    exclusionButtons->addStretch(1);
    exclusionButtons->addWidget(m_unapplied);
    exclusionButtons->addWidget(m_apply);
    exclusionsColumn->addLayout(exclusionButtons);

    auto *splitter = new QSplitter(Qt::Horizontal, this);
    splitter->addWidget(playlistsBox);
    splitter->addWidget(exclusionsBox);
    // Extra width is shared three to two in favour of the playlists; neither side can be dragged
    // down to nothing.
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);
    splitter->setChildrenCollapsible(false);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(currentRow);
    layout->addWidget(splitter, 1);

    // The handlers use m_controller without a test. They rely on the page being disabled until
    // attach has set it, as a disabled widget takes no clicks.
    connect(m_start, &QPushButton::clicked, this, [this] { m_controller->startPlaylistButtonPressed(); });
    connect(m_playlistsTable, &QAbstractItemView::doubleClicked, this,
            [this] { m_controller->startPlaylistButtonPressed(); });
    connect(m_add, &QPushButton::clicked, this, [this] { m_controller->addPlaylistExclusion(); });
    connect(m_apply, &QPushButton::clicked, this, [this] {
        // Applied, the button goes off and would push the focus on to
        // whatever comes next; it goes back to the list it applied.
        const bool focused = m_apply->hasFocus();
        // The focus is read before this call, because the controller may switch Apply off during
        // it through showUnapplied, and Qt moves the focus away from a widget that is being
        // disabled.
        m_controller->applyPlaylistChangesButtonPressed();
        if (focused && !m_apply->isEnabled())
            m_exclusionsTable->setFocus(Qt::OtherFocusReason);
    });

    setEnabled(false); // until the controller is attached
}

PlaylistsView::~PlaylistsView() = default;

// Keeps a bare pointer and owns nothing: the controller has to live for as long as the page can
// still be used. The pointer is set before the page is enabled, so no press can find it null.
void PlaylistsView::attach(PlaylistController &controller)
{
    m_controller = &controller;
    setEnabled(true);
}

void PlaylistsView::showCurrentPlaylist(const std::string &name) { m_current->setText(qs(name)); }

void PlaylistsView::showPlaylists(const std::vector<PlaylistInst> &playlists)
{
    // Removing the rows keeps the column headers, which clear() would drop along with them.
    m_playlistsModel->removeRows(0, m_playlistsModel->rowCount());
    for (const PlaylistInst &playlist : playlists) {
        // The playlist's own ID, which need not match its row; selectedPlaylistRows answers with
        // the row.
        QStandardItem *number = cell(QString::number(playlist.ID));
        number->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        QStandardItem *description = cell(qs(playlist.playlistDescription));
        // The full text, for when the column is too narrow to show it.
        description->setToolTip(qs(playlist.playlistDescription));
        m_playlistsModel->appendRow({number, cell(qs(playlist.name)), description});
    }
}

void PlaylistsView::showExclusions(const std::vector<ExclusionRow> &rows)
{
    // The keyboard's place in the list stays where it was, as far as the
    // new rows reach.
    const int current = m_exclusionsTable->currentIndex().row();
    // The selection goes with the rows, so whoever needs it has to ask for it before refilling the
    // list.
    m_exclusionsModel->removeRows(0, m_exclusionsModel->rowCount());
    for (const ExclusionRow &row : rows)
        m_exclusionsModel->appendRow({cell(qs(row.gametype)), cell(qs(row.map))});
    // With row 4 current and three new rows, min(4, 2) makes row 2 current. No current row reads
    // as -1 and is left so. NoUpdate moves only the current cell and selects nothing, so a second
    // Delete does not take a row nobody chose.
    if (current >= 0 && !rows.empty())
        m_exclusionsTable->selectionModel()->setCurrentIndex(
            m_exclusionsModel->index(std::min(current, int(rows.size()) - 1), 0), QItemSelectionModel::NoUpdate);
}

void PlaylistsView::showUnapplied(const std::string &note, bool applyEnabled)
{
    m_unapplied->setText(qs(note));
    m_apply->setEnabled(applyEnabled);
}

std::vector<std::size_t> PlaylistsView::selectedPlaylistRows() const { return selectedRowsOf(m_playlistsTable); }

std::vector<std::size_t> PlaylistsView::selectedExclusionRows() const { return selectedRowsOf(m_exclusionsTable); }

// Answers for the exclusion table only. The controller asks back for the rows through
// selectedExclusionRows, so the selection must still stand when it is called.
void PlaylistsView::deleteSelectionFromTableView(KeyHandlingTableView &table)
{
    if (&table == m_exclusionsTable && m_controller)
        m_controller->deleteSelectedExclusions();
}

} // namespace vx
