/*
 * Builds one action per rotation command and gives six of them a button on the view that triggers
 * the same action, so that a command has a single handler whichever way it is called. Control runs
 * from the action to the store; the store's change signal comes back to rewrite the view's label.
 * The rotation and the view are held by reference, so both have to outlive the menu.
 */
#include "rotations/view/MessageRotationMenu.h"

#include "rotations/CoDMessageRotation.h"
#include "rotations/view/MessagesView.h"
#include "widgets/KeyHandlingTableView.h"

#include <QAction>
#include <QPushButton>

namespace vx {

MessageRotationMenu::MessageRotationMenu(CoDMessageRotation &rotation, MessagesView &view, QWidget *parent)
    : QMenu(tr("Message Rotation"), parent), m_rotation(rotation),
      m_new(addAction(tr("New Message Rotation…"))), m_open(addAction(tr("Open Message Rotation…"))),
      m_save(addAction(tr("Save Message Rotation"))), m_saveAs(addAction(tr("Save Message Rotation As…"))),
      m_deleteRotation(addAction(tr("Delete Message Rotations…")))
{
    // The file commands were added in the initialiser list. The message commands are made here
    // because entries appear in the order they are added, and the separator has to come between
    // the two groups.
    setObjectName(QStringLiteral("messageRotationMenu"));
    addSeparator();
    m_addMessage = addAction(tr("Add Message to Rotation…"));
    m_deleteSelected = addAction(tr("Delete Selected Messages"));
    m_deleteAll = addAction(tr("Delete All Messages"));

    connect(m_new, &QAction::triggered, this, [this] { m_rotation.newRotationCommand(); });
    connect(m_open, &QAction::triggered, this, [this] { m_rotation.openRotationCommand(); });
    connect(m_save, &QAction::triggered, this, [this] { m_rotation.saveCommand(); });
    connect(m_saveAs, &QAction::triggered, this, [this] { m_rotation.saveAsCommand(); });
    connect(m_deleteRotation, &QAction::triggered, this, [this] { m_rotation.deleteRotationCommand(); });
    connect(m_addMessage, &QAction::triggered, this, [this] { m_rotation.addMessageToRotation(); });
    // The table's selection is the one the Delete key removes.
    connect(m_deleteSelected, &QAction::triggered, this,
            [&view] { view.deleteSelectionFromTableView(*view.messageTable()); });
    connect(m_deleteAll, &QAction::triggered, this, [this] { m_rotation.deleteAllItems(); });

    const auto addButton = [&view](QAction *action, const QString &text, const char *name) {
        // Created without a parent: addRotationCommand() gives it to the view, which then owns it.
        auto *button = new QPushButton(text);
        button->setObjectName(QString::fromLatin1(name));
        // The button's own text is short, so the tooltip and the accessible name carry the
        // action's full one, such as "Save Message Rotation" for "Save".
        button->setToolTip(action->text());
        button->setAccessibleName(action->text());
        connect(button, &QPushButton::clicked, action, &QAction::trigger);
        view.addRotationCommand(button);
    };
    addButton(m_new, tr("New…"), "newMessageRotation");
    addButton(m_open, tr("Open…"), "openMessageRotation");
    addButton(m_save, tr("Save"), "saveMessageRotation");
    addButton(m_saveAs, tr("Save As…"), "saveMessageRotationAs");
    addButton(m_deleteRotation, tr("Delete…"), "deleteMessageRotation");
    addButton(m_addMessage, tr("Add Message…"), "addMessageToRotation");

    // Marked like the map rotation's label while the list has unsaved edits.
    const auto showLabel = [this, &view] {
        QString label = QString::fromStdString(m_rotation.labelText());
        if (m_rotation.unsavedChanges())
            label += tr(" (edited)");
        view.setRotationLabel(label);
    };
    m_subscription = m_rotation.changed().subscribe(showLabel);
    // Sets the label now instead of leaving it until the next change of the store.
    showLabel();
}

// The callback uses this menu and the view, so the store must not keep it once the menu goes.
MessageRotationMenu::~MessageRotationMenu() { m_rotation.changed().unsubscribe(m_subscription); }

} // namespace vx
