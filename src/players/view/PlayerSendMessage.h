#pragma once

#include <QDialog>

#include <string>

class QLineEdit;
class QPushButton;

namespace vx {

// The sheet in which a private message to the selected players is typed.
// Send is enabled only while the field holds text; a cancelled sheet leaves
// the field empty, which is how it sends nothing.
class PlayerSendMessage final : public QDialog {
    Q_OBJECT
public:
    explicit PlayerSendMessage(QWidget *parent = nullptr);

    void reset();
    std::string messageString() const;

    QLineEdit *messageTextField() const { return m_messageTextField; }
    QPushButton *sendButton() const { return m_sendButton; }

    // Cancel, Escape and closing the window all come here.
    void reject() override;

private:
    QLineEdit *m_messageTextField;
    QPushButton *m_sendButton;
};

} // namespace vx
