/*
 * A dialog that offers a map and a gametype and hands the chosen pair to the m_picked callback.
 * Both lists reserve their first item for a text that depends on the mode. Every change of choice
 * or mode runs through menuChanged(), which decides whether Add is enabled, and addButtonPressed()
 * relies on that state.
 */
#include "widgets/MapGametypePairWindowController.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <QtGlobal>

namespace vx {

namespace {

std::string title(const QComboBox *box) { return box->currentText().toStdString(); }

} // namespace

MapGametypePairWindowController::MapGametypePairWindowController(QWidget *parent,
                                                                 const std::vector<std::string> &maps,
                                                                 const std::vector<std::string> &gametypes)
    : QDialog(parent), m_maps(new QComboBox), m_gametypes(new QComboBox), m_add(new QPushButton(tr("Add")))
{
    setObjectName(QStringLiteral("mapGametypePairWindowController"));
    setWindowTitle(tr("Choose a Map and a Gametype"));
    m_maps->setObjectName(QStringLiteral("mapsPopupButton"));
    m_gametypes->setObjectName(QStringLiteral("gametypesPopupButton"));
    m_add->setObjectName(QStringLiteral("addButton"));
    // Item 0 stays blank until setMode() gives it its text, so the real names start at index 1.
    m_maps->addItem(QString());
    for (const auto &name : maps)
        m_maps->addItem(QString::fromStdString(name));
    m_gametypes->addItem(QString());
    for (const auto &name : gametypes)
        m_gametypes->addItem(QString::fromStdString(name));

    auto *form = new QFormLayout;
    form->addRow(tr("Map:"), m_maps);
    form->addRow(tr("Gametype:"), m_gametypes);
    auto *buttons = new QDialogButtonBox;
    // ActionRole neither accepts nor rejects, so pressing Add leaves the dialog open for another
    // pair.
    buttons->addButton(m_add, QDialogButtonBox::ActionRole);
    QPushButton *close = buttons->addButton(QDialogButtonBox::Close);
    close->setObjectName(QStringLiteral("closeButton"));
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);

    // Connected after the lists are filled, so adding the items does not call menuChanged() while
    // the dialog is still being built.
    connect(m_maps, &QComboBox::currentIndexChanged, this, [this] { menuChanged(); });
    connect(m_gametypes, &QComboBox::currentIndexChanged, this, [this] { menuChanged(); });
    connect(m_add, &QPushButton::clicked, this, [this] { addButtonPressed(); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // Comes last because it needs item 0 in both lists and the Add button.
    setMode(static_cast<int>(PairPickerMode::AddToMapRotation));
}

void MapGametypePairWindowController::setMode(int mode)
{
    // A consistency check that release builds keep as well.
    if (mode != 1 && mode != 2)
        qFatal("Invalid MapGametypePairWindowController mode");
    // The cast is sound only after the check above. Item 0 is relabelled in place, which keeps the
    // chosen index and so sends no index change; menuChanged() is therefore called directly.
    m_mode = static_cast<PairPickerMode>(mode);
    m_maps->setItemText(0, QString::fromStdString(pairPickerFirstMap(m_mode)));
    m_gametypes->setItemText(0, QString::fromStdString(pairPickerFirstGametype(m_mode)));
    menuChanged();
}

void MapGametypePairWindowController::menuChanged()
{
    m_add->setEnabled(pairPickerAddEnabled(m_mode, title(m_maps), title(m_gametypes)));
}

void MapGametypePairWindowController::addButtonPressed()
{
    // A direct call does nothing while Add is disabled or when no callback is set.
    if (m_add->isEnabled() && m_picked)
        m_picked(title(m_maps), title(m_gametypes));
}

} // namespace vx
