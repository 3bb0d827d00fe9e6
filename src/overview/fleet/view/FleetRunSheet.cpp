/*
 * Shows one command's input fields and a table of servers, then the progress of the run made from
 * them. Until `follow` is called `m_run` is null and Cancel simply closes the sheet. Afterwards
 * the fields are locked, and the run's notices refresh the rows until `ended` lets the sheet be
 * closed. Row i shows report i, so the labels must come in the order of the run's targets. The run
 * is not owned and has to outlive the sheet.
 */
#include "overview/fleet/view/FleetRunSheet.h"

#include "overview/fleet/FleetRun.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace vx {

FleetRunSheet::FleetRunSheet(QWidget *parent, const QString &title, const QString &startButton,
                             const QStringList &servers, bool progressBars)
    : QDialog(parent), m_fields(new QVBoxLayout), m_refusal(new QLabel(this)),
      m_table(new QTableWidget(int(servers.size()), progressBars ? 4 : 3, this)), m_reply(new QPlainTextEdit(this)),
      m_start(new QPushButton(startButton, this)), m_cancel(new QPushButton(tr("Cancel"), this)),
      m_close(new QPushButton(tr("Close"), this)), m_progressBars(progressBars)
{
    setWindowTitle(title);
    setWindowModality(Qt::WindowModal);
    // The sheet frees itself on closing, so whoever keeps a pointer to it needs one that notices.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("fleetRunSheet"));

    m_refusal->setObjectName(QStringLiteral("fleetRefusal"));
    m_refusal->setWordWrap(true);
    m_refusal->setStyleSheet(QStringLiteral("color: #b00020"));
    m_refusal->hide();

    QStringList headers{tr("Server"), tr("State"), progressBars ? tr("Progress line") : tr("Reply")};
    if (progressBars)
        headers << tr("Progress");
    m_table->setObjectName(QStringLiteral("fleetRunTable"));
    m_table->setHorizontalHeaderLabels(headers);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->verticalHeader()->hide();
    // Without bars the reply is the last column and takes the spare width. With them the last
    // column is the bar, which should not grow at the reply's expense.
    m_table->horizontalHeader()->setStretchLastSection(!progressBars);
    m_table->horizontalHeader()->setSectionResizeMode(ReplyColumn, QHeaderView::Stretch);
    m_table->setAccessibleName(tr("Servers and their replies"));
    for (int row = 0; row < servers.size(); ++row) {
        m_table->setItem(row, ServerColumn, new QTableWidgetItem(servers[row]));
        m_table->setItem(row, StateColumn, new QTableWidgetItem(tr("Not sent")));
        m_table->setItem(row, ReplyColumn, new QTableWidgetItem);
        if (progressBars) {
            auto *bar = new QProgressBar(m_table);
            // An empty bar. A range of 0 to 0 would make Qt show a moving busy indicator instead.
            bar->setRange(0, 1);
            bar->setValue(0);
            m_table->setCellWidget(row, ProgressColumn, bar);
        }
    }
    m_table->resizeColumnToContents(ServerColumn);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    connect(m_table, &QTableWidget::currentCellChanged, this, [this] { showSelectedReply(); });

    m_reply->setObjectName(QStringLiteral("fleetReplyText"));
    m_reply->setReadOnly(true);
    // The server's tables line up in columns only in a fixed-width font.
    m_reply->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_reply->setPlaceholderText(tr("The whole reply of the server selected above"));
    m_reply->setAccessibleName(tr("Reply of the selected server"));
    m_reply->setMaximumHeight(m_reply->fontMetrics().height() * 8);

    m_start->setDefault(true);
    m_start->setObjectName(QStringLiteral("fleetStart"));
    m_cancel->setObjectName(QStringLiteral("fleetCancel"));
    m_close->setObjectName(QStringLiteral("fleetClose"));
    // Before a run this closes the sheet. During one it asks the run to stop, once, and the sheet
    // stays open to show how each server ended.
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        if (!m_run) {
            QDialog::reject();
            return;
        }
        m_run->cancel();
        m_cancel->setEnabled(false);
    });
    connect(m_close, &QPushButton::clicked, this, &QDialog::accept);
    m_close->setEnabled(false);
    m_close->hide();

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_start);
    buttons->addWidget(m_close);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(m_fields);
    layout->addWidget(m_refusal);
    layout->addWidget(m_table, 1);
    layout->addWidget(m_reply);
    layout->addLayout(buttons);
    // The height grows with the servers up to a limit: 3 give 320 + 90 = 410, while 10 would give
    // 620 and are held at 600.
    resize(640, std::min(600, 320 + 30 * int(servers.size())));
}

FleetRunSheet::~FleetRunSheet()
{
    // The run may go on after the sheet, and its observers hold callbacks that capture this
    // object.
    if (m_run) {
        m_run->changed().unsubscribe(m_changed);
        m_run->ended().unsubscribe(m_ended);
    }
}

void FleetRunSheet::showRefusal(const QString &text)
{
    m_refusal->setText(text);
    m_refusal->setVisible(!text.isEmpty());
}

void FleetRunSheet::follow(FleetRun &run)
{
    // Set first, because `showReport` reads the reports through it.
    m_run = &run;
    showRefusal({});
    // Disabling a field that is a container, such as a row with a button, disables what is inside
    // it too.
    for (int i = 0; i < m_fields->count(); ++i)
        if (QWidget *field = m_fields->itemAt(i)->widget())
            field->setEnabled(false);
    m_start->hide();
    m_close->show();
    m_changed = run.changed().subscribe([this](std::size_t index) { showReport(index); });
    m_ended = run.ended().subscribe([this] { ended(); });
    // Fills the rows with what the run already holds, since the subscriptions tell only of later
    // changes. For the same reason a run that has already finished is ended by hand below.
    for (std::size_t i = 0; i < run.reports().size(); ++i)
        showReport(i);
    if (run.finished())
        ended();
}

void FleetRunSheet::showReport(std::size_t index)
{
    const FleetServerReport &report = m_run->reports()[index];
    const int row = int(index);
    if (row >= m_table->rowCount())
        return;
    m_table->item(row, StateColumn)->setText(tr(fleetStageText(report.stage)));
    // The reply's first line in the row; the whole of it below the table.
    const std::string firstLine = report.text.substr(0, report.text.find('\n'));
    // A reply without a line break is shown whole, because `find` then returns npos and `substr`
    // takes everything.
    m_table->item(row, ReplyColumn)->setText(QString::fromStdString(firstLine));
    // The text below the table is a copy, so it has to be refreshed when the selected server
    // reports.
    if (row == m_table->currentRow())
        showSelectedReply();
    if (!report.server.empty())
        m_table->item(row, ServerColumn)->setToolTip(QString::fromStdString(report.server));
    const bool failed = report.stage == FleetServerReport::Stage::Failed;
    // The normal colour is set as well, so a row does not stay red if its stage changes.
    m_table->item(row, StateColumn)->setForeground(failed ? QColor(0xb0, 0x00, 0x20) : palette().text().color());
    if (m_progressBars) {
        auto *bar = qobject_cast<QProgressBar *>(m_table->cellWidget(row, ProgressColumn));
        // A report without a maximum leaves the bar as it was. The value is capped because
        // QProgressBar ignores one outside its range: 12 of 10 shows as 10.
        if (bar && report.progressMax > 0) {
            bar->setRange(0, int(report.progressMax));
            bar->setValue(std::min(int(report.progress), int(report.progressMax)));
        }
    }
}

void FleetRunSheet::showSelectedReply()
{
    const int row = m_table->currentRow();
    // Nothing to show before a run is followed, or while no row is selected, when the current row
    // is -1.
    if (!m_run || row < 0 || row >= int(m_run->reports().size())) {
        m_reply->clear();
        return;
    }
    const FleetServerReport &report = m_run->reports()[std::size_t(row)];
    // What a load could not do follows its summary, line by line.
    m_reply->setPlainText(
        QString::fromStdString(report.details.empty() ? report.text : report.text + "\n\n" + report.details));
}

void FleetRunSheet::ended()
{
    // There is nothing left to stop, so Close takes over as the default button and Return
    // dismisses the sheet.
    m_cancel->setEnabled(false);
    m_close->setEnabled(true);
    m_close->setDefault(true);
    m_close->setFocus();
}

// Escape closes only a sheet with nothing under way.
void FleetRunSheet::reject()
{
    // The window's own close button arrives here too, through QDialog's close event, which is
    // ignored if the sheet is still visible afterwards.
    if (!m_run || m_run->finished())
        QDialog::reject();
}

} // namespace vx
