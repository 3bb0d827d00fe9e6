#pragma once

#include "base/Observers.h"

#include <QMenu>

class QAction;

namespace vx {

class CoDMessageRotation;
class MessagesView;

// The window's "Message Rotation" menu and the matching buttons on the
// Messages tab: each command hands off to the message store at once. It
// also keeps the tab's rotation label in step with the store.
class MessageRotationMenu final : public QMenu {
    Q_OBJECT
public:
    MessageRotationMenu(CoDMessageRotation &rotation, MessagesView &view, QWidget *parent = nullptr);
    ~MessageRotationMenu() override;

    QAction *newAction() const { return m_new; }
    QAction *openAction() const { return m_open; }
    QAction *saveAction() const { return m_save; }
    QAction *saveAsAction() const { return m_saveAs; }
    QAction *deleteRotationAction() const { return m_deleteRotation; }
    QAction *addMessageAction() const { return m_addMessage; }
    QAction *deleteSelectedAction() const { return m_deleteSelected; }
    QAction *deleteAllAction() const { return m_deleteAll; }

private:
    CoDMessageRotation &m_rotation;
    SubscriptionId m_subscription = 0;
    QAction *m_new;
    QAction *m_open;
    QAction *m_save;
    QAction *m_saveAs;
    QAction *m_deleteRotation;
    QAction *m_addMessage;
    QAction *m_deleteSelected;
    QAction *m_deleteAll;
};

} // namespace vx
