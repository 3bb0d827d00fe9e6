#pragma once

#include "base/Observers.h"
#include "rotations/MessagePlaceholders.h"
#include "widgets/KeyHandlingTableViewDelegate.h"

#include <QWidget>

class QAbstractButton;
class QCheckBox;
class QHBoxLayout;
class QLabel;
class QPushButton;

namespace vx {

class KeyHandlingTableView;
class MessageEditingList;
class MessageRotationPlayer;
class MessageTableModel;
class Preferences;
class QuickMessageField;

// The Messages tab page: the message table of the editing list, Start,
// Stop, the loop check box, the status of the rotation, and the quick
// message field with Send and a preview of its colours. Every control only
// calls the player or the list; the page follows their change notices. The
// preview shows the quick message as it will be sent, its placeholders
// replaced from the facts of the moment (the names themselves while the
// console knows none); an unknown "{name}" turns the field's frame red and
// its tooltip names it.
class MessagesView final : public QWidget, public KeyHandlingTableViewDelegate {
    Q_OBJECT
public:
    MessagesView(MessageEditingList &list, MessageRotationPlayer &player, Preferences &preferences,
                 MessageFactsSource facts = {}, QWidget *parent = nullptr);
    ~MessagesView() override;

    // The rotation commands (New, Open, Save, Add Message and so on) go in a
    // row above the table, in the order added.
    void addRotationCommand(QAbstractButton *button);
    // "Rotation: …" above the table, set by whoever knows the rotation.
    void setRotationLabel(const QString &text);

    void deleteSelectionFromTableView(KeyHandlingTableView &table) override;

    // Moves the selected row one place up (-1) or down (+1), keeping it selected.
    void moveSelectedRow(int by);

    // The preview's rich text for a message as the game would colour it,
    // its placeholders replaced from `facts`.
    static QString colourPreviewHtml(const QString &message, const MessageFacts &facts = {});
    // The preview's look: the game's dark background behind the colours.
    static void lookAsColourPreview(QLabel &label);

    KeyHandlingTableView *messageTable() const { return m_table; }
    MessageTableModel *messageModel() const { return m_model; }
    QPushButton *startButton() const { return m_start; }
    QPushButton *stopButton() const { return m_stop; }
    QCheckBox *loopCheckBox() const { return m_loop; }
    // The facts changed (a connect, a map read, a player list, the minute):
    // the preview shows the quick message with them.
    void refreshPreview();
    // The Loop switch shows the preference again.
    void syncLoopControl();
    QLabel *statusLabel() const { return m_status; }
    QuickMessageField *quickMessageField() const { return m_quickMessage; }
    QPushButton *sendButton() const { return m_send; }
    QLabel *colourPreview() const { return m_preview; }
    QLabel *rotationLabel() const { return m_rotationLabel; }

private:
    void sendQuickMessage();
    void playerChanged();
    void quickMessageChanged();

    MessageEditingList &m_list;
    MessageRotationPlayer &m_player;
    Preferences &m_preferences;
    MessageFactsSource m_facts;
    SubscriptionId m_playerSubscription = 0;

    QHBoxLayout *m_commands;
    QLabel *m_rotationLabel;
    MessageTableModel *m_model;
    KeyHandlingTableView *m_table;
    QPushButton *m_start;
    QPushButton *m_stop;
    QCheckBox *m_loop;
    QLabel *m_status;
    QuickMessageField *m_quickMessage;
    QPushButton *m_send;
    QLabel *m_preview;
};

} // namespace vx
