/*
 * Builds the map page's three areas and passes data between their widgets, the controller and the
 * rotation store. The constructor makes widgets and actions, attach() connects them to the objects
 * that do the work, and detach() must run while those objects still exist. Commands go out through
 * button and action handlers; results come back through the show methods and the store's changed()
 * subscription. The store holds the builder's selection as well as its list: selectionChanged()
 * writes it from the table, restoreSelection() puts it back after a model reset, and moving and
 * deleting work from that copy.
 */
#include "maps/view/MapsPage.h"

#include "maps/MapNames.h"
#include "maps/MapsController.h"
#include "platform/Dialogs.h"
#include "platform/Preferences.h"
#include "rotations/CoDMapRotation.h"
#include "rotations/view/RotationTableModel.h"
#include "widgets/KeyHandlingTableView.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace vx {

namespace {

// Reads the bytes as UTF-8. loadMapButtonPressed() turns the shown text back with toStdString(),
// also UTF-8, so a valid name reaches the controller as the catalog spelled it.
QString toQt(const std::string &text) { return QString::fromStdString(text); }

// From this share of the limit on, the byte count turns to the warning colour.
constexpr std::size_t kWarnPercent = 90;

} // namespace

MapsPage::MapsPage(QWidget *parent)
    : QWidget(parent), m_gametype(new QLabel), m_map(new QLabel), m_next(new QLabel),
      m_serverModel(new QStandardItemModel(0, 2, this)), m_serverTable(new QTableView), m_autoUpdate(new QCheckBox),
      m_interval(new QSpinBox), m_gametypeChoice(new QComboBox), m_mapChoice(new QListWidget),
      m_load(new QPushButton(tr("Load"))), m_rotationLabel(new QLabel(tr("Rotation: Unnamed"))),
      m_rotationTable(new KeyHandlingTableView), m_bytes(new QLabel), m_menu(new QMenu(tr("Map Rotation"), this))
{
    setObjectName(QStringLiteral("mapsPage"));
    // The actions have to exist before the areas are built: buildBuilderArea() hands them to
    // button(), which reads their text and connects to them.
    m_new = m_menu->addAction(tr("New Map Rotation…"));
    m_open = m_menu->addAction(tr("Open Map Rotation…"));
    m_save = m_menu->addAction(tr("Save Map Rotation"));
    m_saveAs = m_menu->addAction(tr("Save Map Rotation As…"));
    m_deleteRotation = m_menu->addAction(tr("Delete Map Rotations…"));
    m_menu->addSeparator();
    m_addMap = m_menu->addAction(tr("Add Map to Rotation…"));
    m_moveUp = m_menu->addAction(tr("Move Up"));
    m_moveDown = m_menu->addAction(tr("Move Down"));
    m_deleteSelected = m_menu->addAction(tr("Delete Selected Maps"));
    m_deleteAll = m_menu->addAction(tr("Delete All Maps"));
    m_moveUp->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Up));
    m_moveDown->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Down));

    auto *layout = new QHBoxLayout(this);
    // The stretch factors share the width 3:2:3, so 800 pixels become about 300, 200 and 300 where
    // no size limit interferes. The calls also fill m_mapCommands in turn, which gives its order:
    // restart, fast restart, next map, load, set.
    layout->addWidget(buildServerArea(), 3);
    layout->addWidget(buildLoadArea(), 2);
    layout->addWidget(buildBuilderArea(), 3);
}

// The subscribed callback captures this page, so it has to be off the store's list before the page
// is gone. After an earlier detach() the call does nothing.
MapsPage::~MapsPage() { detach(); }

void MapsPage::detach()
{
    // m_rotation doubles as the mark of being attached: attach() sets it and the lines below clear
    // it, so a second call returns here.
    if (!m_rotation)
        return;
    m_rotation->changed().unsubscribe(m_subscription);
    // The table lets go of the model before the model is deleted. Clearing the pointers afterwards
    // makes the handlers that test them, such as refresh and auto-update, do nothing.
    m_rotationTable->setModel(nullptr);
    delete m_rotationModel;
    m_rotationModel = nullptr;
    m_maps = nullptr;
    m_rotation = nullptr;
    m_names = nullptr;
    m_dialogs = nullptr;
    m_preferences = nullptr;
}

QPushButton *MapsPage::button(const QString &text, const char *name)
{
    auto *b = new QPushButton(text);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

QPushButton *MapsPage::button(QAction *action, const QString &text, const char *name)
{
    QPushButton *b = button(text, name);
    b->setToolTip(action->text());
    // The button triggers the action instead of having a handler of its own, so menu, shortcut and
    // button share the connection made in attach(). Triggering a disabled action emits nothing.
    connect(b, &QPushButton::clicked, action, &QAction::trigger);
    return b;
}

QWidget *MapsPage::buildServerArea()
{
    auto *box = new QGroupBox(tr("Server"));
    m_gametype->setObjectName(QStringLiteral("currentGameTypeField"));
    m_map->setObjectName(QStringLiteral("currentMapField"));
    m_next->setObjectName(QStringLiteral("nextMapField"));
    for (QLabel *label : {m_gametype, m_map, m_next})
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto *labels = new QFormLayout;
    labels->addRow(tr("Gametype:"), m_gametype);
    labels->addRow(tr("Map:"), m_map);
    labels->addRow(tr("Next map:"), m_next);

    m_serverModel->setHorizontalHeaderLabels({tr("Map"), tr("Gametype")});
    m_serverTable->setObjectName(QStringLiteral("serverRotationTable"));
    m_serverTable->setModel(m_serverModel);
    // Standard items are editable by default; without this a double click would let the shown
    // server rotation be typed over.
    m_serverTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_serverTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_serverTable->verticalHeader()->hide();
    m_serverTable->horizontalHeader()->setStretchLastSection(true);

    QPushButton *refresh = button(tr("Refresh"), "refreshCurrentMap");
    connect(refresh, &QPushButton::clicked, this, [this] {
        if (m_maps)
            m_maps->refreshCurrentMapButtonPressed();
    });
    m_autoUpdate->setObjectName(QStringLiteral("autoupdateMaps"));
    m_autoUpdate->setText(tr("Refresh every"));
    m_interval->setObjectName(QStringLiteral("autoupdateMapsInterval"));
    // The range is set before valueChanged is connected below, so a value that the new minimum
    // pushes up is not taken for the administrator's input.
    m_interval->setRange(int(MapsController::kMinimumIntervalSeconds), int(MapsController::kMaximumIntervalSeconds));
    m_interval->setSuffix(tr(" s"));
    // Nothing is stored before attach() or after detach(). m_maps is set and cleared together with
    // m_preferences, so the one test covers both. The preference is written before the controller
    // hears of the change.
    connect(m_autoUpdate, &QCheckBox::toggled, this, [this](bool on) {
        if (!m_preferences)
            return;
        m_preferences->setBool(MapsController::kAutoupdateMapsKey, on);
        m_maps->autoupdateMapsChanged();
    });
    connect(m_interval, &QSpinBox::valueChanged, this, [this](int seconds) {
        if (!m_preferences)
            return;
        m_preferences->setInt(MapsController::kAutoupdateMapsIntervalKey, seconds);
        m_maps->autoupdateMapsChanged();
    });
    auto *refreshRow = new QHBoxLayout;
    refreshRow->addWidget(refresh);
    refreshRow->addStretch();
    refreshRow->addWidget(m_autoUpdate);
    refreshRow->addWidget(m_interval);

    QPushButton *restart = button(tr("Restart"), "restartMap");
    QPushButton *fast = button(tr("Fast Restart"), "fastRestartMap");
    QPushButton *next = button(tr("Next Map"), "startNextMap");
    connect(restart, &QPushButton::clicked, this, [this] { m_maps->restartMapButtonPressed(); });
    connect(fast, &QPushButton::clicked, this, [this] { m_maps->fastRestartMapButtonPressed(); });
    connect(next, &QPushButton::clicked, this, [this] { m_maps->startNextMapButtonPressed(); });
    // Buttons in this list go off and on with setMapCommandsEnabled(). Refresh and the copy button
    // are not in it and stay usable meanwhile.
    m_mapCommands.insert(m_mapCommands.end(), {restart, fast, next});
    auto *commands = new QHBoxLayout;
    commands->addWidget(restart);
    commands->addWidget(fast);
    commands->addWidget(next);

    QPushButton *copy = button(tr("Copy to Builder →"), "copyCurrentMapRotationToBuilder");
    copy->setToolTip(tr("Replace the map rotation being built with the server's rotation"));
    connect(copy, &QPushButton::clicked, this,
            [this] { m_maps->copyCurrentMapRotationToBuilderButtonPressed(*m_rotation); });

    auto *layout = new QVBoxLayout(box);
    layout->addLayout(labels);
    layout->addLayout(refreshRow);
    layout->addLayout(commands);
    layout->addWidget(new QLabel(tr("Server rotation:")));
    layout->addWidget(m_serverTable, 1);
    layout->addWidget(copy, 0, Qt::AlignRight);
    return box;
}

QWidget *MapsPage::buildLoadArea()
{
    auto *box = new QGroupBox(tr("Load a Map"));
    m_gametypeChoice->setObjectName(QStringLiteral("gametypePopUpButton"));
    m_gametypeChoice->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_mapChoice->setObjectName(QStringLiteral("mapList"));
    m_load->setObjectName(QStringLiteral("loadMap"));
    // Load is listed with the other map commands for mapCommandButtons(), though
    // setMapCommandsEnabled() passes over it and leaves its state to updateLoadEnabled().
    m_mapCommands.push_back(m_load);
    // Either choice can complete or break the pair that Load needs, so both signals lead to the
    // same check.
    connect(m_gametypeChoice, &QComboBox::currentIndexChanged, this, [this] { updateLoadEnabled(); });
    connect(m_mapChoice, &QListWidget::itemSelectionChanged, this, [this] { updateLoadEnabled(); });
    connect(m_load, &QPushButton::clicked, this, [this] { loadMapButtonPressed(); });
    auto *layout = new QVBoxLayout(box);
    layout->addWidget(new QLabel(tr("Gametype:")));
    layout->addWidget(m_gametypeChoice);
    layout->addWidget(new QLabel(tr("Map:")));
    layout->addWidget(m_mapChoice, 1);
    layout->addWidget(m_load, 0, Qt::AlignRight);
    // Both lists are still empty here, so this starts Load disabled.
    updateLoadEnabled();
    return box;
}

QWidget *MapsPage::buildBuilderArea()
{
    auto *box = new QGroupBox(tr("Map Rotation Builder"));
    m_rotationLabel->setObjectName(QStringLiteral("labelCurrentRotation"));
    m_rotationTable->setObjectName(QStringLiteral("mapRotationPreviewTableView"));
    m_rotationTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_rotationTable->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_rotationTable->setDragEnabled(true);
    m_rotationTable->setAcceptDrops(true);
    // InternalMove accepts drags from this table alone, so a drop reorders the list and brings in
    // nothing from elsewhere.
    m_rotationTable->setDragDropMode(QAbstractItemView::InternalMove);
    m_rotationTable->setDefaultDropAction(Qt::MoveAction);
    m_rotationTable->setDropIndicatorShown(true);
    m_rotationTable->verticalHeader()->hide();
    m_rotationTable->horizontalHeader()->setStretchLastSection(true);
    m_rotationTable->setKeyHandlingDelegate(this);
    // The keyboard's way to reorder, beside dragging.
    m_moveUp->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    m_moveDown->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // A shortcut with this context fires when the focus is in a widget that holds the action.
    // Adding the actions to the table makes Ctrl+Up and Ctrl+Down work there without taking those
    // keys from other fields.
    m_rotationTable->addAction(m_moveUp);
    m_rotationTable->addAction(m_moveDown);
    m_bytes->setObjectName(QStringLiteral("rotationBytes"));

    auto *files = new QHBoxLayout;
    files->addWidget(button(m_new, tr("New…"), "newMapRotation"));
    files->addWidget(button(m_open, tr("Open…"), "openMapRotation"));
    files->addWidget(button(m_save, tr("Save"), "saveMapRotation"));
    files->addWidget(button(m_saveAs, tr("Save As…"), "saveMapRotationAs"));
    files->addWidget(button(m_deleteRotation, tr("Delete…"), "deleteMapRotation"));

    auto *entries = new QHBoxLayout;
    entries->addWidget(button(m_addMap, tr("Add Map…"), "addMapToRotation"));
    entries->addWidget(button(m_moveUp, tr("Up"), "moveMapUp"));
    entries->addWidget(button(m_moveDown, tr("Down"), "moveMapDown"));
    entries->addWidget(button(m_deleteSelected, tr("Delete"), "deleteSelectedMap"));
    entries->addWidget(button(m_deleteAll, tr("Delete All"), "deleteAllMaps"));

    QPushButton *set = button(tr("Set on Server"), "setBuiltRotation");
    set->setToolTip(tr("Make this list the server's map rotation and rotate to its first map"));
    // Sends the list as it stands in the editor, saved or not. It is the same list that
    // updateByteCount() measures, so the label describes what this button would send.
    connect(set, &QPushButton::clicked, this, [this] { m_maps->setBuiltRotationButtonPressed(m_rotation->editingList()); });
    m_mapCommands.push_back(set);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_bytes);
    bottom->addStretch();
    bottom->addWidget(set);

    auto *layout = new QVBoxLayout(box);
    layout->addWidget(m_rotationLabel);
    layout->addLayout(files);
    layout->addWidget(m_rotationTable, 1);
    layout->addLayout(entries);
    layout->addLayout(bottom);
    return box;
}

void MapsPage::attach(MapsController &maps, CoDMapRotation &rotation, const MapNames &names, Dialogs &dialogs,
                      Preferences &preferences)
{
    // The pointers come first because the handlers and the three calls at the end use them. The
    // page keeps plain pointers and owns none of these objects.
    m_maps = &maps;
    m_rotation = &rotation;
    m_names = &names;
    m_dialogs = &dialogs;
    m_preferences = &preferences;

    m_rotationModel = new RotationTableModel<MapRotationTraits>(rotation, this);
    m_rotationTable->setModel(m_rotationModel);
    // This connection has to follow setModel(): the view and its selection model connect to
    // modelReset there and clear themselves first, and restoreSelection() then runs on the cleared
    // table.
    connect(m_rotationModel, &QAbstractItemModel::modelReset, this, [this] { restoreSelection(); });
    // setModel() gives the table a new selection model, so connecting any earlier would miss the
    // one now in use.
    connect(m_rotationTable->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { selectionChanged(); });
    m_subscription = rotation.changed().subscribe([this] { rotationChanged(); });

    connect(m_new, &QAction::triggered, this, [this] { m_rotation->newRotationCommand(); });
    connect(m_open, &QAction::triggered, this, [this] { m_rotation->openRotationCommand(); });
    connect(m_save, &QAction::triggered, this, [this] { m_rotation->saveCommand(); });
    connect(m_saveAs, &QAction::triggered, this, [this] { m_rotation->saveAsCommand(); });
    connect(m_deleteRotation, &QAction::triggered, this, [this] { m_rotation->deleteRotationCommand(); });
    connect(m_addMap, &QAction::triggered, this, [this] { addMapToRotation(); });
    connect(m_deleteSelected, &QAction::triggered, this, [this] { m_rotation->deleteSelectedItems(); });
    connect(m_deleteAll, &QAction::triggered, this, [this] { m_rotation->deleteAllItems(); });
    connect(m_moveUp, &QAction::triggered, this, [this] { moveSelected(true); });
    connect(m_moveDown, &QAction::triggered, this, [this] { moveSelected(false); });

    syncAutoUpdateControls();
    refreshChoices();
    // Fills the label and the byte count for the rotation as it is now, without waiting for its
    // next change.
    rotationChanged();
}

void MapsPage::syncAutoUpdateControls()
{
    // The blockers keep setChecked() and setValue() from running the handlers in
    // buildServerArea(), which would write the values just read back to the preferences and report
    // a change to the controller.
    const QSignalBlocker blockCheck(m_autoUpdate);
    const QSignalBlocker blockInterval(m_interval);
    m_autoUpdate->setChecked(m_preferences->boolValue(MapsController::kAutoupdateMapsKey));
    m_interval->setValue(int(m_maps->autoupdateSeconds()));
}

void MapsPage::refreshChoices()
{
    if (!m_names)
        return;
    // The choice is remembered as text because its index may mean another gametype once the list
    // is refilled.
    const QString gametype = m_gametypeChoice->currentText();
    // Clearing and refilling would otherwise emit currentIndexChanged along the way;
    // updateLoadEnabled() runs once at the end instead.
    const QSignalBlocker block(m_gametypeChoice);
    m_gametypeChoice->clear();
    for (const auto &name : m_names->gametypeNames())
        m_gametypeChoice->addItem(toQt(name));
    // Without a choice kept, the list starts on the server's gametype.
    const int kept = m_gametypeChoice->findText(gametype);
    // A combo box selects its first item when filled from empty, so the index is always set here.
    // If "sd" was chosen and is gone while the server plays "dm", the choice becomes "dm"; if
    // neither is listed, findText() gives -1, nothing is chosen and Load stays off.
    m_gametypeChoice->setCurrentIndex(kept >= 0 ? kept : m_gametypeChoice->findText(m_gametype->text()));
    // The map choice is not kept: after a refill a map has to be selected again before Load comes
    // on.
    m_mapChoice->clear();
    for (const auto &name : m_names->mapNames())
        m_mapChoice->addItem(toQt(name));
    updateLoadEnabled();
    updateByteCount();
}

void MapsPage::updateLoadEnabled()
{
    // Load needs permission for map commands, a gametype and a map. The item is tested for null
    // before isSelected(), and both tests count, since an item can stay current after Ctrl+click
    // has deselected it.
    m_load->setEnabled(m_mapCommandsEnabled && m_gametypeChoice->currentIndex() >= 0 && m_mapChoice->currentItem() &&
                       m_mapChoice->currentItem()->isSelected());
}

void MapsPage::loadMapButtonPressed()
{
    // An enabled Load means updateLoadEnabled() found a current map item, which is what allows
    // currentItem() to be used below without another test.
    if (!m_maps || !m_load->isEnabled())
        return;
    m_maps->loadMapButtonPressed(m_gametypeChoice->currentText().toStdString(),
                                 m_mapChoice->currentItem()->text().toStdString());
}

void MapsPage::showCurrentGametype(const std::string &gametype)
{
    const QString shown = toQt(gametype);
    // Load's list starts on the server's gametype and follows it when it
    // changes; a refresh that finds the same one leaves the admin's choice.
    if (shown != m_gametype->text())
        if (const int index = m_gametypeChoice->findText(shown); index >= 0)
            m_gametypeChoice->setCurrentIndex(index);
    // Written last because the comparison above needs the former text. With "dm" shown and "sd"
    // picked for loading, another "dm" leaves the pick alone, while "war" moves it to "war" if the
    // list has it.
    m_gametype->setText(shown);
}
void MapsPage::showCurrentMap(const std::string &map) { m_map->setText(toQt(map)); }
void MapsPage::showNextMap(const std::string &next) { m_next->setText(toQt(next)); }

void MapsPage::showValuesOld(bool old)
{
    // Only the look changes: the last known values stay readable. The empty string and empty style
    // sheet take the tooltip and the grey italics away again.
    const QString tip = old ? tr("The server did not answer the last refresh: this may be out of date.") : QString();
    for (QLabel *label : {m_gametype, m_map, m_next}) {
        label->setStyleSheet(old ? QStringLiteral("color: palette(mid); font-style: italic;") : QString());
        label->setToolTip(tip);
    }
    m_serverTable->setToolTip(tip);
}

// A click that reached a button while it was off, also one the wait held
// back, is dropped with it.
void MapsPage::setMapCommandsEnabled(bool enabled)
{
    // Stored before updateLoadEnabled() reads it, and kept so that a later change of gametype or
    // map cannot turn Load on while commands are off.
    m_mapCommandsEnabled = enabled;
    for (QPushButton *command : m_mapCommands)
        if (command != m_load)
            command->setEnabled(enabled);
    updateLoadEnabled();
}

void MapsPage::showServerRotation(const std::vector<ServerRotationRow> &rows)
{
    // Dropping the rows keeps the column headers, which clear() would remove too. The model owns
    // the items appended below.
    m_serverModel->setRowCount(0);
    for (const auto &row : rows)
        m_serverModel->appendRow({new QStandardItem(toQt(row.map)), new QStandardItem(toQt(row.gametype))});
}

// Deletes by the store's selection, which selectionChanged() keeps in step with the table, so the
// table argument is not needed.
void MapsPage::deleteSelectionFromTableView(KeyHandlingTableView &) { m_rotation->deleteSelectedItems(); }

void MapsPage::rotationChanged()
{
    QString label = toQt(m_rotation->labelText());
    if (m_rotation->unsavedChanges())
        label += tr(" (edited)");
    m_rotationLabel->setText(label);
    updateByteCount();
}

void MapsPage::updateByteCount()
{
    if (!m_maps || !m_rotation)
        return;
    // What the longest request of Set will take of the exchange's limit, before it is pressed.
    const MapsController::SetRequestSize size = m_maps->setRequestSize(m_rotation->editingList());
    const std::size_t bytes = size.longest;
    QString text = tr("%1 of %2 bytes").arg(bytes).arg(kRequestLimit);
    if (size.unknownEntries > 0)
        text += size.unknownEntries == 1 ? tr(" (1 entry not counted)")
                                         : tr(" (%1 entries not counted)").arg(size.unknownEntries);
    m_bytes->setText(text);
    // Multiplying both sides avoids the rounding of an integer division. If the limit were 1000,
    // 900 bytes would give 90000 against 90000 and count as near, 899 would not.
    const bool near = bytes * 100 >= kRequestLimit * kWarnPercent;
    // The test for exceeding the limit comes first, since a count above it is near as well. A
    // count equal to the limit still fits and gets the warning colour.
    m_bytes->setStyleSheet(bytes > kRequestLimit ? QStringLiteral("color: #c62828; font-weight: bold;")
                           : near                ? QStringLiteral("color: #e65100;")
                                                 : QString());
    m_bytes->setToolTip(bytes > kRequestLimit ? tr("Too long: the server would not take this rotation.")
                        : size.unknownEntries > 0
                            ? tr("The map and gametype lists do not know every entry (they are read on connecting); "
                                 "Set refuses such entries.")
                            : QString());
}

void MapsPage::restoreSelection()
{
    QItemSelectionModel *selection = m_rotationTable->selectionModel();
    if (!selection)
        return;
    // Without the block, select() would call selectionChanged() and write to the store the
    // selection that was just read from it.
    const QSignalBlocker block(selection);
    QItemSelection rows;
    // Adds one range per row across all columns, so rows that are not neighbours, such as 1 and 3,
    // can be restored together.
    for (std::size_t row : m_rotation->selection())
        rows.select(m_rotationModel->index(int(row), 0), m_rotationModel->index(int(row), m_rotationModel->columnCount() - 1));
    selection->select(rows, QItemSelectionModel::ClearAndSelect);
    if (!m_rotation->selection().empty())
        selection->setCurrentIndex(m_rotationModel->index(int(*m_rotation->selection().begin()), 0),
                                   QItemSelectionModel::NoUpdate);
}

void MapsPage::selectionChanged()
{
    std::set<std::size_t> rows;
    // selectedRows() yields one index for a fully selected row, not one per cell, and the table
    // selects whole rows.
    for (const QModelIndex &index : m_rotationTable->selectionModel()->selectedRows())
        rows.insert(std::size_t(index.row()));
    m_rotation->setSelection(std::move(rows));
}

void MapsPage::moveSelected(bool up)
{
    // Moving is defined for a single entry; with none or several selected, the command does
    // nothing.
    const auto &selected = m_rotation->selection();
    if (selected.size() != 1)
        return;
    m_rotation->moveEntry(*selected.begin(), up);
}

void MapsPage::addMapToRotation()
{
    // The rotation is not touched here: the entry is added in the callback, once the dialog hands
    // over a map and a gametype.
    m_dialogs->pickMapAndGametype(
        PairPickerSheet{PairPickerMode::AddToMapRotation, m_names->mapNames(), m_names->gametypeNames()},
        [this](const std::string &map, const std::string &gametype) { m_rotation->addToRotationMap(map, gametype); },
        {});
}

} // namespace vx
