/*
 * Shows the setting groups and gametypes in two tables and passes the chosen rows and the picked
 * file to the writer or the loader. A catalog change stores the new lists and refills the table
 * from them, so a table row and its place in the stored lists are the same number; the selection
 * is turned back into lists by that number. The page stays disabled until attach() has supplied
 * the catalogs and controllers, and the load button also waits for a connection.
 */
#include "config/view/ConfigBuilderView.h"

#include "catalogs/CoDGametype.h"
#include "catalogs/CoDSettings.h"
#include "config/ConfigLoader.h"
#include "config/view/ConfigProgressWindow.h"
#include "widgets/SharedTableLook.h"

#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace vx {

namespace {

QTableView *listTable(const QString &objectName, QStandardItemModel *model, QWidget *parent)
{
    auto *table = new QTableView(parent);
    table->setObjectName(objectName);
    table->setModel(model);
    // selectedLists() asks for selected rows, and Qt reports a row there only when all of its
    // columns are selected.
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setAlternatingRowColors(true);
    table->setShowGrid(false);
    table->verticalHeader()->hide();
    applySharedTableLook(*table);
    // The sections exist only once the model with its two columns is set, so these calls must come
    // after setModel().
    table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    table->horizontalHeader()->setHighlightSections(false);
    return table;
}

void fillModel(QStandardItemModel *model, const ConfigFileWriter::SettingLists &lists)
{
    // Only the rows go: clear() would also drop the header labels set in the constructor. The
    // selection goes with the rows, so after a refill nothing is chosen until rows are selected
    // again.
    model->removeRows(0, model->rowCount());
    for (const auto &list : lists) {
        auto *name = new QStandardItem(QString::fromStdString(list->name()));
        auto *count = new QStandardItem(QString::number(list->settingsList().size()));
        count->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        for (QStandardItem *item : {name, count})
            item->setEditable(false);
        // The model takes ownership of both items. Rows are added in list order, which
        // selectedLists() relies on.
        model->appendRow({name, count});
    }
}

QGroupBox *tableBox(const QString &title, QTableView *table)
{
    auto *box = new QGroupBox(title);
    auto *layout = new QVBoxLayout(box);
    // Moves the table from the page to the box as its parent; the box itself gets a parent when
    // its own layout is placed on the page.
    layout->addWidget(table);
    return box;
}

QFileDialog *configFileDialog(QWidget *parent, const QString &title, const QString &objectName)
{
    // Lives on the heap because open() returns at once and the dialog must outlast the caller. It
    // deletes itself on closing, or goes with its parent if the page is destroyed first.
    auto *dialog = new QFileDialog(parent, title);
    dialog->setObjectName(objectName);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setNameFilter(QObject::tr("Configuration files (*.cfg)"));
    // Completes a name typed without an extension: "server" becomes "server.cfg".
    dialog->setDefaultSuffix(QStringLiteral("cfg"));
    return dialog;
}

std::filesystem::path localPath(const QString &file) { return QFile::encodeName(file).toStdString(); }

} // namespace

// Members are initialised in the order the class declares them, so both models must be declared
// ahead of the tables that take them as arguments.
ConfigBuilderView::ConfigBuilderView(QWidget *parent)
    : QWidget(parent), m_groupModel(new QStandardItemModel(0, 2, this)),
      m_gametypeModel(new QStandardItemModel(0, 2, this)),
      m_groupTable(listTable(QStringLiteral("configBuilderGeneralSettingsTable"), m_groupModel, this)),
      m_gametypeTable(listTable(QStringLiteral("configBuilderGametypeSettingsTable"), m_gametypeModel, this)),
      m_saveButton(new QPushButton(tr("&Save Config…"), this)), m_loadButton(new QPushButton(tr("&Load Config…"), this)),
      m_progress(std::make_unique<ConfigProgressWindow>(this, [this] {
          // The loader is attached after the progress window is made, so the pointer is looked up
          // when the callback runs. cancelLoad() only raises a flag: the request under way still
          // finishes.
          if (m_loader)
              m_loader->cancelLoad();
      }))
{
    setObjectName(QStringLiteral("ConfigBuilderView"));
    m_groupModel->setHorizontalHeaderLabels({tr("Setting group"), tr("Settings")});
    m_gametypeModel->setHorizontalHeaderLabels({tr("Gametype"), tr("Settings")});
    m_groupTable->setAccessibleName(tr("Setting groups to write"));
    m_gametypeTable->setAccessibleName(tr("Gametypes to write"));
    m_saveButton->setObjectName(QStringLiteral("saveConfig"));
    m_saveButton->setToolTip(tr("Write the chosen groups and gametypes with the server's current values to a file"));
    m_loadButton->setObjectName(QStringLiteral("loadConfig"));
    m_loadButton->setToolTip(tr("Send every setting of a configuration file to the server"));
    m_loadButton->setEnabled(false); // until a server is connected

    auto *tables = new QHBoxLayout;
    tables->addWidget(tableBox(tr("Setting Groups"), m_groupTable), 1);
    tables->addWidget(tableBox(tr("Gametypes"), m_gametypeTable), 1);

    auto *hint = new QLabel(tr("Choose the groups and gametypes to write; the playlist settings are always written. "
                               "The server's name and rcon password never are."));
    hint->setWordWrap(true);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(hint, 1);
    buttons->addWidget(m_loadButton);
    buttons->addWidget(m_saveButton);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(tables, 1);
    layout->addLayout(buttons);

    connect(m_saveButton, &QPushButton::clicked, this, &ConfigBuilderView::saveConfigButtonPressed);
    connect(m_loadButton, &QPushButton::clicked, this, &ConfigBuilderView::loadConfigButtonPressed);
    setEnabled(false); // until the controllers are attached
}

// Defined here, where ConfigProgressWindow is a complete type, as std::unique_ptr needs in order
// to delete it.
ConfigBuilderView::~ConfigBuilderView() = default;

// The page keeps ownership, so the reference is good only while the page lives.
ConfigLoadView &ConfigBuilderView::progressWindow() { return *m_progress; }

void ConfigBuilderView::attach(CoDSettings &settings, CoDGametype &gametypes, ConfigFileWriter &writer,
                               ConfigLoader &loader)
{
    // The pointers are stored before the first fill below, which reads the catalogs through them.
    // None is owned here, so all four objects must stay alive while the page uses them.
    m_settings = &settings;
    m_gametypes = &gametypes;
    m_writer = &writer;
    m_loader = &loader;
    settings.sortedSettingsValuesChanges().subscribe([this](ChangePhase phase) {
        if (phase == ChangePhase::Changed)
            showGroups();
    });
    gametypes.gametypeListChanges().subscribe([this](ChangePhase phase) {
        if (phase == ChangePhase::Changed)
            showGametypes();
    });
    // The subscriptions serve later changes; the lists that exist already are shown by hand.
    showGroups();
    showGametypes();
    // Enabling the page does not enable the load button: Qt keeps a child disabled that was
    // disabled itself, until setConnected() turns it on.
    setEnabled(true);
}

void ConfigBuilderView::showGroups()
{
    // Stored and shown in one go. Changing one without the other would make a selected row stand
    // for the wrong list.
    m_groupRows = m_settings->sortedSettingsValues();
    fillModel(m_groupModel, m_groupRows);
}

void ConfigBuilderView::showGametypes()
{
    m_gametypeRows = m_gametypes->gametypes();
    fillModel(m_gametypeModel, m_gametypeRows);
}

void ConfigBuilderView::configBuilderTabShown(bool shown)
{
    // The rule hears of hiding as well as showing, and the rows are selected only when it says so;
    // otherwise the user's own choice stays.
    if (m_tabRule.tabShown(shown))
        selectAllRows();
}

void ConfigBuilderView::selectAllRows()
{
    m_groupTable->selectAll();
    m_gametypeTable->selectAll();
}

ConfigFileWriter::SettingLists ConfigBuilderView::selectedLists(const QTableView *table,
                                                                const ConfigFileWriter::SettingLists &lists)
{
    std::vector<int> rows;
    for (const QModelIndex &index : table->selectionModel()->selectedRows())
        rows.push_back(index.row());
    // Qt gives no promise on the order of selected rows. Sorting restores the table's order: rows
    // picked as 4, then 1 yield list 1 before list 4.
    std::sort(rows.begin(), rows.end());
    ConfigFileWriter::SettingLists chosen;
    for (int row : rows)
        if (row >= 0 && std::size_t(row) < lists.size())
            chosen.push_back(lists[std::size_t(row)]);
    return chosen;
}

ConfigFileWriter::SettingLists ConfigBuilderView::selectedGroups() const
{
    return selectedLists(m_groupTable, m_groupRows);
}

ConfigFileWriter::SettingLists ConfigBuilderView::selectedGametypes() const
{
    return selectedLists(m_gametypeTable, m_gametypeRows);
}

void ConfigBuilderView::setConnected(bool connected) { m_loadButton->setEnabled(connected); }

void ConfigBuilderView::saveConfigButtonPressed()
{
    // Asked before the dialog opens, so nobody is made to pick a file when the writer finds
    // nothing chosen.
    if (!m_writer->hasChoice(selectedGroups(), selectedGametypes()))
        return;
    QFileDialog *dialog = configFileDialog(this, tr("Save Configuration"), QStringLiteral("saveConfigDialog"));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    connect(dialog, &QFileDialog::fileSelected, this, [this](const QString &file) {
        // The rows chosen when the file is, not when the dialog opened.
        m_writer->saveConfig(localPath(file), selectedGroups(), selectedGametypes());
    });
    dialog->open();
}

void ConfigBuilderView::loadConfigButtonPressed()
{
    QFileDialog *dialog = configFileDialog(this, tr("Load Configuration"), QStringLiteral("loadConfigDialog"));
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    // The connection may have gone while the dialog was open, so the loader checks it again. Its
    // result is not needed here: it has already shown an alert for a lost connection or an
    // unreadable file, and a pick during a running load is turned down without one.
    connect(dialog, &QFileDialog::fileSelected, this,
            [this](const QString &file) { m_loader->loadConfigFile(localPath(file)); });
    dialog->open();
}

} // namespace vx
