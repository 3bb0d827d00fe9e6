/*
 * Lays out the Messages tab and passes what the user does to the editing list, the player and the
 * preferences. Table edits and moves go through the model to the list, while the transport buttons
 * and the quick message go to the player. The player reports back through playerChanged(), which
 * sets the buttons, the status and the highlighted row from its current state. The preview
 * converts the quick message with facts fetched at that moment, so refreshPreview() has to be
 * called whenever those facts may have changed.
 */
#include "rotations/view/MessagesView.h"

#include "platform/Preferences.h"
#include "rotations/MessageEditingList.h"
#include "rotations/MessageRotationPlayer.h"
#include "rotations/view/ColouredText.h"
#include "rotations/view/MessageTableModel.h"
#include "rotations/view/PlaceholderNote.h"
#include "rotations/view/QuickMessageField.h"
#include "widgets/KeyHandlingTableView.h"

#include <QAction>
#include <QCheckBox>
#include <QSignalBlocker>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace vx {

MessagesView::MessagesView(MessageEditingList &list, MessageRotationPlayer &player, Preferences &preferences,
                           MessageFactsSource facts, QWidget *parent)
    : QWidget(parent), m_list(list), m_player(player), m_preferences(preferences), m_facts(std::move(facts)),
      m_commands(new QHBoxLayout),
      m_rotationLabel(new QLabel(tr("Rotation: Unnamed"), this)),
      m_model(new MessageTableModel(list, this)), m_table(new KeyHandlingTableView(this)),
      m_start(new QPushButton(tr("Start"), this)), m_stop(new QPushButton(tr("Stop"), this)),
      m_loop(new QCheckBox(tr("Loop"), this)), m_status(new QLabel(this)), m_quickMessage(new QuickMessageField(this)),
      m_send(new QPushButton(tr("Send"), this)), m_preview(new QLabel(this))
{
    setObjectName(QStringLiteral("MessagesView"));

    m_table->setObjectName(QStringLiteral("messageRotationTable"));
    m_table->setModel(m_model);
    m_table->setKeyHandlingDelegate(this);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_table->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    m_table->setDragEnabled(true);
    m_table->setAcceptDrops(true);
    m_table->setDropIndicatorShown(true);
    // Rows are dragged within this table only. With overwriting off as well, a drop is shown and
    // handled as an insertion between rows.
    m_table->setDragDropMode(QAbstractItemView::InternalMove);
    m_table->setDragDropOverwriteMode(false);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setSectionResizeMode(int(MessageColumn::Message), QHeaderView::Stretch);
    m_table->horizontalHeader()->setSectionResizeMode(int(MessageColumn::Duration), QHeaderView::ResizeToContents);

    // Keyboard reordering, while the table has the focus.
    const auto addMove = [this](const QString &title, const QKeySequence &key, int by) {
        // The action belongs to the table and is added to it, since a widget shortcut works only
        // through a widget that holds the action.
        auto *action = new QAction(title, m_table);
        action->setShortcut(key);
        action->setShortcutContext(Qt::WidgetShortcut);
        connect(action, &QAction::triggered, this, [this, by] { moveSelectedRow(by); });
        m_table->addAction(action);
    };
    addMove(tr("Move Up"), QKeySequence(Qt::CTRL | Qt::Key_Up), -1);
    addMove(tr("Move Down"), QKeySequence(Qt::CTRL | Qt::Key_Down), +1);
    m_table->setToolTip(tr("Double-click or press Return to edit; drag rows or press Ctrl+Up/Down to reorder."));

    m_start->setObjectName(QStringLiteral("buttonStartMessageRotation"));
    m_stop->setObjectName(QStringLiteral("buttonStopMessageRotation"));
    m_loop->setObjectName(QString::fromLatin1(MessageRotationPlayer::kLoopPreference));
    // Set before toggled is connected below, so that reading the preference does not write it
    // back.
    m_loop->setChecked(m_preferences.boolValue(MessageRotationPlayer::kLoopPreference));
    m_status->setObjectName(QStringLiteral("messageRotationStatus"));
    m_quickMessage->setObjectName(QStringLiteral("quickMessageTextField"));
    m_quickMessage->setPlaceholderText(tr("Quick message to everybody; right-click for colours"));
    m_send->setObjectName(QStringLiteral("quickMessageButton"));
    m_preview->setObjectName(QStringLiteral("quickMessagePreview"));
    lookAsColourPreview(*m_preview);
    m_preview->setToolTip(tr("How the quick message will look in the game"));

    m_rotationLabel->setObjectName(QStringLiteral("labelCurrentMessageRotation"));
    m_table->setAccessibleName(tr("Message rotation"));
    m_start->setAccessibleName(tr("Start message rotation"));
    m_stop->setAccessibleName(tr("Stop message rotation"));
    m_loop->setAccessibleName(tr("Loop message rotation"));
    m_status->setAccessibleName(tr("Message rotation status"));
    m_quickMessage->setAccessibleName(tr("Quick message"));
    m_send->setAccessibleName(tr("Send quick message"));
    m_preview->setAccessibleName(tr("Quick message preview"));

    auto *transport = new QHBoxLayout;
    transport->addWidget(m_start);
    transport->addWidget(m_stop);
    transport->addWidget(m_loop);
    transport->addSpacing(12);
    transport->addWidget(m_status, 1);

    auto *quick = new QHBoxLayout;
    quick->addWidget(new QLabel(tr("Quick message:"), this));
    quick->addWidget(m_quickMessage, 1);
    quick->addWidget(m_send);

    // The stretch goes in first and stays last: addRotationCommand() inserts in front of it, which
    // keeps the buttons to the left.
    m_commands->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(m_commands);
    layout->addWidget(m_rotationLabel);
    layout->addWidget(m_table, 1);
    layout->addLayout(transport);
    layout->addSpacing(8);
    layout->addLayout(quick);
    layout->addWidget(m_preview);

    connect(m_start, &QPushButton::clicked, this, [this] { m_player.startRotation(); });
    connect(m_stop, &QPushButton::clicked, this, [this] { m_player.stopRotation(); });
    connect(m_loop, &QCheckBox::toggled, this,
            [this](bool on) { m_preferences.setBool(MessageRotationPlayer::kLoopPreference, on); });
    connect(m_send, &QPushButton::clicked, this, &MessagesView::sendQuickMessage);
    // Return in the field takes the same path as the Send button.
    connect(m_quickMessage, &QLineEdit::returnPressed, this, &MessagesView::sendQuickMessage);
    connect(m_quickMessage, &QLineEdit::textChanged, this, &MessagesView::quickMessageChanged);

    // The empty field has sent no textChanged yet, so the hint in the preview and the placeholder
    // tooltip are set by hand.
    quickMessageChanged();
    m_playerSubscription = m_player.subscribe([this] { playerChanged(); });
    // Likewise, brings the buttons and the status to the player's present state without waiting
    // for its next change.
    playerChanged();
}

// The player is not owned here and must outlive the view. Its callback captures this view, so it
// is removed first.
MessagesView::~MessagesView() { m_player.unsubscribe(m_playerSubscription); }

void MessagesView::addRotationCommand(QAbstractButton *button)
{
    button->setParent(this);
    // The last item is the stretch. The first button goes in at index 0 and the second at 1, so
    // the buttons stand in the order they were added.
    m_commands->insertWidget(m_commands->count() - 1, button);
}

void MessagesView::setRotationLabel(const QString &text) { m_rotationLabel->setText(text); }

// The rows are collected first and removed in one call. Removing them one by one would shift the
// later numbers: after row 1 is gone, the old row 3 is row 2.
void MessagesView::deleteSelectionFromTableView(KeyHandlingTableView &table)
{
    std::vector<std::size_t> rows;
    for (const QModelIndex &index : table.selectionModel()->selectedRows())
        rows.push_back(static_cast<std::size_t>(index.row()));
    m_list.removeRows(rows);
}

void MessagesView::moveSelectedRow(int by)
{
    const int from = m_table->selectedRow();
    // moveEntry() refuses a target outside the list, so moving row 0 up asks for -1 and changes
    // nothing.
    if (from < 0 || !m_model->moveEntry(from, from + by))
        return;
    const QModelIndex moved = m_model->index(from + by, 0);
    // Makes the moved row the current and only selected one, so that pressing the key again moves
    // the same row further.
    m_table->selectionModel()->setCurrentIndex(moved, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void MessagesView::lookAsColourPreview(QLabel &label)
{
    // Fixed as rich text, so that the label does not have to guess the format from its content.
    label.setTextFormat(Qt::RichText);
    label.setAutoFillBackground(true);
    label.setStyleSheet(
        QStringLiteral("QLabel { background: %1; padding: 4px; }").arg(QString::fromLatin1(kColouredTextBackground)));
    // Room for one line of text: the 10 covers the 4 pixels of padding above and below, with 2 to
    // spare. The layout then does not squeeze the label below that.
    label.setMinimumHeight(label.fontMetrics().height() + 10);
}

QString MessagesView::colourPreviewHtml(const QString &message, const MessageFacts &facts)
{
    if (message.isEmpty())
        return QStringLiteral("<i style=\"color:#a0a0a0\">%1</i>").arg(tr("The quick message as players will see it"));
    // What arrives, not what was typed: the placeholders replaced, double
    // quotes reach the game as apostrophes, and the server reads every
    // percent sign as a full stop.
    std::string shown =
        MessageRotationPlayer::textAsBroadcast(replacePlaceholders(message.toStdString(), facts));
    // Done after the placeholders are replaced, so a percent sign that came in with a value
    // changes too. "50% done" is shown as "50. done".
    std::replace(shown.begin(), shown.end(), '%', '.');
    return colouredTextHtml(shown);
}

namespace {

// A free function has no tr() of its own, so it borrows the one of MessagesView and with it that
// class's translation context.
QString placeholderList()
{
    QStringList names;
    // {minutes} belongs to a scheduled task's warnings: a quick message has none.
    for (const std::string &name : knownPlaceholders())
        if (name != "{minutes}")
            names << QString::fromStdString(name);
    return MessagesView::tr("Replaced when sent: %1").arg(names.join(QLatin1Char(' ')));
}

} // namespace

void MessagesView::refreshPreview()
{
    // The facts are fetched anew each time, never stored here. Without a source, default facts are
    // used.
    m_preview->setText(colourPreviewHtml(m_quickMessage->text(), m_facts ? m_facts() : MessageFacts{}));
}

void MessagesView::quickMessageChanged()
{
    refreshPreview();
    const QString note = unknownPlaceholderNote(m_quickMessage->text());
    // An unknown placeholder is only pointed out, with its note and a red border; the message can
    // still be sent. Once the text is in order, the tooltip lists the known placeholders again and
    // the empty style sheet removes the border.
    m_quickMessage->setToolTip(note.isEmpty() ? placeholderList() : note);
    m_quickMessage->setStyleSheet(note.isEmpty() ? QString()
                                                 : QStringLiteral("QLineEdit { border: 2px solid #c62828; }"));
}

void MessagesView::sendQuickMessage()
{
    // The text is copied out before the field is emptied. Clearing it then fires textChanged,
    // which puts the preview back to its hint.
    m_player.sendQuickMessage(m_quickMessage->text().toStdString());
    // Emptied also when sending failed: the alert has told what happened.
    m_quickMessage->clear();
}

void MessagesView::playerChanged()
{
    m_start->setEnabled(m_player.canStart());
    m_stop->setEnabled(m_player.canStop());
    m_status->setText(QString::fromStdString(m_player.statusText()));
    // Rows can be removed while a rotation plays, which may leave the player's index past the end.
    // Index 3 with three rows left marks no row.
    const bool shown = m_player.isPlaying() && m_player.currentMessageIndex() < std::int64_t(m_list.count());
    m_model->setBroadcastRow(shown ? int(m_player.currentMessageIndex()) : -1);
}

void MessagesView::syncLoopControl()
{
    // Without the blocker, toggled would write the value just read straight back to the
    // preferences.
    const QSignalBlocker block(m_loop);
    m_loop->setChecked(m_preferences.boolValue(MessageRotationPlayer::kLoopPreference));
}

} // namespace vx
