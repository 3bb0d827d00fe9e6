/*
 * Opens a sheet for one command to several servers and, when its start button is clicked, checks
 * the input and starts a run. Labels become targets when the sheet opens, and the click handler
 * keeps its own copy, so later edits to the saved list do not reach an open sheet. A refused input
 * leaves the sheet open to be corrected. An accepted one goes through `start`, which keeps the run
 * and ties it to its sheet.
 */
#include "overview/fleet/view/FleetCommands.h"

#include "config/ConfigFileReader.h"
#include "maps/RotationSet.h"
#include "overview/fleet/FleetActions.h"
#include "overview/fleet/view/FleetRunSheet.h"
#include "rotations/CoDMapRotation.h"
#include "rotations/view/MessagesView.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <filesystem>

namespace vx {

namespace {

QStringList labelsOf(const std::vector<FleetTarget> &targets)
{
    QStringList labels;
    for (const auto &target : targets)
        labels << QString::fromStdString(target.label);
    return labels;
}

QLineEdit *textField(const QString &objectName, const QString &placeholder, QWidget *parent)
{
    auto *field = new QLineEdit(parent);
    field->setObjectName(objectName);
    field->setPlaceholderText(placeholder);
    field->setAccessibleName(placeholder);
    return field;
}

} // namespace

FleetCommands::FleetCommands(QWidget *window, FleetParts &parts, std::function<SavedServerList()> savedServers,
                             CoDMapRotation &mapRotations, const MapNames &mapNames)
    : m_window(window), m_parts(parts), m_savedServers(std::move(savedServers)), m_mapRotations(mapRotations),
      m_mapNames(mapNames)
{
}

// Sheets go before the runs: a followed sheet's destructor unsubscribes from its run, which must
// still exist then. The member `m_runs` is destroyed only after this body. A sheet already closed
// reads as null here and is skipped.
FleetCommands::~FleetCommands()
{
    for (auto &kept : m_runs)
        if (kept.sheet)
            delete kept.sheet.data();
}

FleetRunSheet *FleetCommands::sheetFor(const QString &title, const QString &start,
                                       const std::vector<FleetTarget> &targets, bool progressBars)
{
    auto *sheet = new FleetRunSheet(m_window, title, start, labelsOf(targets), progressBars);
    // Held in a QPointer, so it turns null by itself once the sheet deletes itself on closing.
    m_lastSheet = sheet;
    return sheet;
}

void FleetCommands::start(std::unique_ptr<FleetRun> run, FleetRunSheet *sheet)
{
    // Both conditions are needed. An open sheet still reads its run's reports, and an unfinished
    // run still has servers under way. A run that has met both stays until the next start, as
    // nothing else removes it.
    std::erase_if(m_runs, [](const Kept &kept) { return !kept.sheet && kept.run->finished(); });
    // Taken before the move. The run itself stays where it is on the heap when the vector takes
    // over the pointer or later grows.
    FleetRun &started = *run;
    m_runs.push_back({std::move(run), sheet});
    // Following comes first, so the sheet is subscribed before a server's thread can report
    // anything.
    sheet->follow(started);
    started.start();
}

// Builds the sheet shared by Send Message and Run Command, which differ in their labels, in the
// check `refusal` and in the factory `made`. It is returned unopened so that the caller can add
// more fields; the caller then reaches it through `m_lastSheet`.
QLineEdit *FleetCommands::textSheet(const std::vector<std::string> &labels, const QString &title,
                                    const QString &button, const QString &field, const QString &placeholder,
                                    const TextRefusal &refusal, const TextRun &made)
{
    const std::vector<FleetTarget> targets = fleetTargets(labels, m_savedServers());
    FleetRunSheet *sheet = sheetFor(title, button, targets, false);
    QLineEdit *text = textField(field, placeholder, sheet);
    sheet->fields()->addWidget(text);
    text->setFocus(); // what the sheet is opened to type
    // With the sheet as context object, the connection ends with it and the handler never runs on
    // a deleted field. `refusal` and `made` are copied in, because the references end with this
    // call.
    QObject::connect(sheet->startButton(), &QPushButton::clicked, sheet, [this, sheet, text, targets, refusal, made] {
        const std::string typed = text->text().toStdString();
        if (auto refused = refusal(typed, targets))
            return sheet->showRefusal(QString::fromStdString(*refused));
        start(made(m_parts, targets, typed), sheet);
    });
    return text;
}

void FleetCommands::sendMessage(const std::vector<std::string> &labels)
{
    QLineEdit *message = textSheet(labels, QObject::tr("Send Message"), QObject::tr("Send"),
                                   QStringLiteral("fleetMessage"), QObject::tr("Message to every server below"),
                                   &messageRefusal, &sendMessageRun);
    // The sheet `textSheet` has just made. It is not open yet, so the preview can still be placed
    // under the field.
    FleetRunSheet *sheet = m_lastSheet;
    auto *preview = new QLabel(MessagesView::colourPreviewHtml({}), sheet);
    preview->setObjectName(QStringLiteral("fleetMessagePreview"));
    MessagesView::lookAsColourPreview(*preview);
    // Redrawn at each change of the text; before the first change it shows the preview of an empty
    // message.
    QObject::connect(message, &QLineEdit::textChanged, preview,
                     [preview](const QString &text) { preview->setText(MessagesView::colourPreviewHtml(text)); });
    sheet->fields()->addWidget(preview);
    sheet->open();
}

void FleetCommands::runCommand(const std::vector<std::string> &labels)
{
    textSheet(labels, QObject::tr("Run Command"), QObject::tr("Run"), QStringLiteral("fleetCommand"),
              QObject::tr("Console command"), &commandRefusal, &runCommandRun);
    m_lastSheet->open();
}

void FleetCommands::loadConfig(const std::vector<std::string> &labels)
{
    const std::vector<FleetTarget> targets = fleetTargets(labels, m_savedServers());
    FleetRunSheet *sheet = sheetFor(QObject::tr("Load Config"), QObject::tr("Load"), targets, true);
    auto *row = new QWidget(sheet);
    auto *rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    QLineEdit *file = textField(QStringLiteral("fleetConfigFile"), QObject::tr("Configuration file"), row);
    auto *choose = new QPushButton(QObject::tr("Choose…"), row);
    rowLayout->addWidget(file, 1);
    rowLayout->addWidget(choose);
    sheet->fields()->addWidget(row);
    file->setFocus();
    // The file dialog is opened without blocking and deletes itself when closed. Its choice lands
    // in the text field, which is what the start button reads, so a path typed by hand works just
    // as well.
    QObject::connect(choose, &QPushButton::clicked, sheet, [sheet, file] {
        auto *dialog = new QFileDialog(sheet, QObject::tr("Load Configuration"));
        dialog->setObjectName(QStringLiteral("fleetConfigDialog"));
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setWindowModality(Qt::WindowModal);
        dialog->setNameFilter(QObject::tr("Configuration files (*.cfg)"));
        dialog->setAcceptMode(QFileDialog::AcceptOpen);
        dialog->setFileMode(QFileDialog::ExistingFile);
        QObject::connect(dialog, &QFileDialog::fileSelected, file, &QLineEdit::setText);
        dialog->open();
    });
    QObject::connect(sheet->startButton(), &QPushButton::clicked, sheet, [this, sheet, file, targets] {
        if (file->text().isEmpty())
            return sheet->showRefusal(QObject::tr("Choose the configuration file to load."));
        // Converts the text to the encoding the platform uses for file names, so that names with
        // other than ASCII letters are found.
        const std::filesystem::path path = QFile::encodeName(file->text()).toStdString();
        // Read once, here: every server loads the same text.
        ConfigFileText read = ConfigFileReader::read(path);
        if (!read)
            return sheet->showRefusal(QString::fromStdString("The file \"" + path.string() +
                                                             "\" could not be read: " + read.error));
        // The run gets the bare file name: for "/srv/cfg/server.cfg" it is "server.cfg". The text
        // is moved, as nothing here reads it again.
        start(loadConfigRun(m_parts, targets, path.filename().string(), std::move(read.text)), sheet);
    });
    sheet->open();
}

void FleetCommands::setMapRotation(const std::vector<std::string> &labels)
{
    const std::vector<FleetTarget> targets = fleetTargets(labels, m_savedServers());
    FleetRunSheet *sheet = sheetFor(QObject::tr("Set Map Rotation"), QObject::tr("Set"), targets, false);
    auto *rotations = new QComboBox(sheet);
    rotations->setObjectName(QStringLiteral("fleetRotation"));
    rotations->setAccessibleName(QObject::tr("Map rotation"));
    for (const auto &[name, rotation] : m_mapRotations.rotationList())
        rotations->addItem(QString::fromStdString(name));
    // Preselects the current rotation. A name that is not in the list leaves the selection as it
    // was.
    rotations->setCurrentText(QString::fromStdString(m_mapRotations.currentRotation()));
    sheet->fields()->addWidget(rotations);
    // The sheet opens even with nothing to choose, with the reason already showing.
    if (rotations->count() == 0)
        sheet->showRefusal(QObject::tr("No map rotation is saved: make one in the Maps tab first."));
    QObject::connect(sheet->startButton(), &QPushButton::clicked, sheet, [this, sheet, rotations, targets] {
        const std::string name = rotations->currentText().toStdString();
        // The box holds just names, as they were when the sheet opened. Looking the name up again
        // at the click takes the rotation as it is now, and refuses one that has since gone.
        const auto found = m_mapRotations.rotationList().find(name);
        if (found == m_mapRotations.rotationList().end())
            return sheet->showRefusal(QObject::tr("Choose the map rotation to set."));
        BuiltRotation built = buildRotationText(found->second.rotationList, m_mapNames);
        // Entries the catalogs cannot name refuse it for every server alike.
        if (!built.unknown.empty())
            return sheet->showRefusal(QString::fromStdString(*rotationSetRefusal(built, {})));
        start(setMapRotationRun(m_parts, targets, name, std::move(built)), sheet);
    });
    sheet->open();
}

} // namespace vx
