/*
 * Builds a window-modal dialog with one text field, and hands out what was typed. Send closes it
 * with the text left in place for messageString, while a rejection empties the field first, so a
 * reader of the text need not look at the dialog's result. As a sent text stays behind, reset has
 * to run before the dialog is opened again.
 */
#include "players/view/PlayerSendMessage.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vx {

PlayerSendMessage::PlayerSendMessage(QWidget *parent)
    : QDialog(parent), m_messageTextField(new QLineEdit(this)), m_sendButton(nullptr)
{
    setObjectName(QStringLiteral("PlayerSendMessage"));
    setWindowTitle(tr("Message Players"));
    setWindowModality(Qt::WindowModal);

    auto *buttons = new QDialogButtonBox(this);
    m_sendButton = buttons->addButton(tr("Send"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QDialogButtonBox::Cancel);
    // textChanged has not fired for the empty field, so the first state is set by hand.
    m_sendButton->setEnabled(false);
    m_sendButton->setDefault(true);
    m_messageTextField->setObjectName(QStringLiteral("messageTextField"));
    m_sendButton->setObjectName(QStringLiteral("sendButton"));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("Message to the selected players:"), this));
    layout->addWidget(m_messageTextField);
    layout->addWidget(buttons);
    m_messageTextField->setMinimumWidth(360);

    connect(m_messageTextField, &QLineEdit::textChanged, this,
            [this](const QString &text) { m_sendButton->setEnabled(!text.isEmpty()); });
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &PlayerSendMessage::reject);
}

void PlayerSendMessage::reset()
{
    m_messageTextField->clear();
}

std::string PlayerSendMessage::messageString() const
{
    return m_messageTextField->text().toStdString();
}

void PlayerSendMessage::reject()
{
    // Must come before the base call, which emits finished: slots on that signal read the text.
    m_messageTextField->clear();
    QDialog::reject();
}

} // namespace vx
