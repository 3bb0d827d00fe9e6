#pragma once

#include "base/Observers.h"

#include <QDialog>
#include <QPointer>

#include <cstddef>
#include <functional>

class QBoxLayout;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

namespace vx {

class FleetRun;

// The window-modal sheet of one command to several servers: what to send
// above (each command puts its own fields there), then one row per server
// (its state and its reply, or its progress line and bar) filled as the
// servers answer; Cancel stops every server, Close is there once all ended.
class FleetRunSheet final : public QDialog {
    Q_OBJECT
public:
    FleetRunSheet(QWidget *parent, const QString &title, const QString &startButton, const QStringList &servers,
                  bool progressBars);
    ~FleetRunSheet() override;

    // Where the command's own fields go, above the table.
    QBoxLayout *fields() const { return m_fields; }
    QPushButton *startButton() const { return m_start; }
    // A reason the command cannot go out; the sheet stays as it is.
    void showRefusal(const QString &text);
    // Shows the run's reports from now on; the fields and Start are done with.
    void follow(FleetRun &run);
    QTableWidget *table() const { return m_table; }
    // The whole reply of the server selected in the table.
    QPlainTextEdit *replyText() const { return m_reply; }

    // The columns of the table.
    enum Column { ServerColumn, StateColumn, ReplyColumn, ProgressColumn };

protected:
    void reject() override;

private:
    void showReport(std::size_t index);
    void showSelectedReply();
    void ended();

    QBoxLayout *m_fields = nullptr;
    QLabel *m_refusal = nullptr;
    QTableWidget *m_table = nullptr;
    QPlainTextEdit *m_reply = nullptr;
    QPushButton *m_start = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_close = nullptr;
    bool m_progressBars = false;
    FleetRun *m_run = nullptr;
    SubscriptionId m_changed = 0;
    SubscriptionId m_ended = 0;
};

} // namespace vx
