/*
 * Builds the window around a chain of model, sorting and filtering proxy, and table view. The
 * view's row numbers are the proxy's and shift with sorting and filtering, so servers are
 * identified by label, read through kLabelRole. Labels also carry the selection across a model
 * reset: keepSelection() stores them before it and restoreSelection() looks them up after it. The
 * notice log starts with what the overview already holds and then grows by subscription. The
 * overview must outlive the window, whose destructor unsubscribes from it.
 */
#include "overview/view/ServerOverviewWindow.h"

#include "overview/view/ColouredNameDelegate.h"
#include "platform/Preferences.h"
#include "widgets/KeyHandlingTableView.h"

#include <QCloseEvent>
#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScreen>
#include <QSortFilterProxyModel>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace vx {

namespace {

QString noticeLine(const OverviewNotice &notice)
{
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(notice.at.time_since_epoch()).count();
    // Both values go into one arg() call, so a "%1" inside the notice's own text is left as it is.
    return QStringLiteral("%1  %2").arg(QDateTime::fromSecsSinceEpoch(seconds).toString(QStringLiteral("yyyy-MM-dd HH:mm")),
                                        QString::fromStdString(notice.text));
}

} // namespace

// The model and the proxy belong to the window from the start. The table, filter, log and slots
// have no parent until the splitters and layouts below take them.
ServerOverviewWindow::ServerOverviewWindow(ServerOverview &overview, OverviewTableModel::DisplayName mapName,
                                           OverviewTableModel::DisplayName gametypeName, QWidget *parent)
    : QWidget(parent, Qt::Window), m_overview(overview),
      m_model(new OverviewTableModel(overview, std::move(mapName), std::move(gametypeName), this)),
      m_sorted(new QSortFilterProxyModel(this)), m_table(new KeyHandlingTableView), m_filter(new QLineEdit),
      m_log(new QListWidget), m_commandSlot(new QWidget), m_historySlot(new QWidget)
{
    setWindowTitle(tr(kTitle));
    setObjectName(QStringLiteral("ServerOverviewWindow"));

    m_sorted->setSourceModel(m_model);
    m_sorted->setSortRole(OverviewTableModel::kSortRole);
    // -1 makes the filter look in every column, so typing a map name or a state finds its servers
    // too.
    m_sorted->setFilterKeyColumn(-1);
    m_sorted->setFilterCaseSensitivity(Qt::CaseInsensitive);
    m_table->setModel(m_sorted);
    m_table->setSortingEnabled(true);
    // Enabling sorting sorts at once by whatever the header currently indicates, so the starting
    // column is set after it.
    m_table->sortByColumn(OverviewTableModel::Label, Qt::AscendingOrder);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // This turns off cell editors only; a click on the Notify box still reaches setData() through
    // the delegate.
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setItemDelegateForColumn(OverviewTableModel::Name,
                                      new ColouredNameDelegate(OverviewTableModel::kColouredNameRole, m_table));
    // Every column as wide as what it shows, fitted once after a burst of
    // answers: a header that fits itself measures every cell again on each
    // answer, fifty times a round for fifty servers.
    m_table->horizontalHeader()->setStretchLastSection(true);
    auto *fitColumns = new QTimer(this);
    fitColumns->setSingleShot(true);
    fitColumns->setInterval(100);
    connect(fitColumns, &QTimer::timeout, m_table, &QTableView::resizeColumnsToContents);
    const auto fitSoon = [fitColumns] {
        // A running timer is not restarted, so steady answers cannot put the fit off for ever:
        // changes at 0, 40 and 80 ms lead to one fit at about 100 ms.
        if (!fitColumns->isActive())
            fitColumns->start();
    };
    connect(m_sorted, &QAbstractItemModel::dataChanged, fitColumns, fitSoon);
    connect(m_sorted, &QAbstractItemModel::modelReset, fitColumns, fitSoon);
    connect(m_sorted, &QAbstractItemModel::layoutChanged, fitColumns, fitSoon);
    // A loosened filter brings rows back as insertions, and their text may be wider than what the
    // columns were fitted to.
    connect(m_sorted, &QAbstractItemModel::rowsInserted, fitColumns, fitSoon);
    m_table->resizeColumnsToContents();
    m_table->verticalHeader()->hide();

    m_filter->setPlaceholderText(tr("Filter by label, address, name, map or state"));
    m_filter->setClearButtonEnabled(true);
    connect(m_filter, &QLineEdit::textChanged, m_sorted, &QSortFilterProxyModel::setFilterFixedString);

    auto *logBox = new QWidget;
    auto *logLayout = new QVBoxLayout(logBox);
    logLayout->setContentsMargins(0, 0, 0, 0);
    logLayout->addWidget(new QLabel(tr("Notifications")));
    logLayout->addWidget(m_log);
    m_log->setObjectName(QStringLiteral("overviewNotices"));
    // These notices came before the window existed; later ones arrive through the subscription at
    // the end of the constructor.
    for (const auto &notice : overview.notices())
        addNotice(notice);

    auto *lower = new QSplitter(Qt::Horizontal);
    lower->addWidget(logBox);
    lower->addWidget(m_historySlot);
    m_historySlot->setObjectName(QStringLiteral("overviewHistorySlot"));
    m_historySlot->setLayout(new QVBoxLayout);
    m_historySlot->layout()->setContentsMargins(0, 0, 0, 0);
    lower->setStretchFactor(0, 1);
    lower->setStretchFactor(1, 2);

    auto *split = new QSplitter(Qt::Vertical);
    split->setObjectName(QStringLiteral("overviewSplitter"));
    split->addWidget(m_table);
    split->addWidget(lower);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 1);

    m_commandSlot->setObjectName(QStringLiteral("overviewCommandSlot"));
    m_commandSlot->setLayout(new QHBoxLayout);
    m_commandSlot->layout()->setContentsMargins(0, 0, 0, 0);
    auto *top = new QHBoxLayout;
    top->addWidget(m_filter, 1);
    top->addWidget(m_commandSlot);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(split, 1);
    resize(1200, 560);

    connect(m_table, &QAbstractItemView::activated, this, [this](const QModelIndex &index) {
        // Calling an empty std::function throws, so activation does nothing until setOpenServer()
        // has been called.
        if (m_openServer && index.isValid())
            m_openServer(index.data(OverviewTableModel::kLabelRole).toString().toStdString());
    });
    // The selection model exists only since setModel() above. Another setModel() call would give
    // the table a new one, without these connections.
    connect(m_table->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &ServerOverviewWindow::selectedServersChanged);
    connect(m_table->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
        const QString label = QString::fromStdString(currentLabel());
        // currentChanged also fires when the current cell moves sideways within a row; comparing
        // labels lets only a change of server through.
        if (label != m_lastCurrent) {
            m_lastCurrent = label;
            emit currentServerChanged(label);
        }
    });
    // A changed list resets the table: the same servers stay selected.
    connect(m_model, &QAbstractItemModel::modelAboutToBeReset, this, &ServerOverviewWindow::keepSelection);
    // The proxy connected itself to the model earlier, in setSourceModel(), and slots run in the
    // order they were connected. By the time restoreSelection() runs, the proxy has the new rows
    // and the view's old selection is gone.
    connect(m_model, &QAbstractItemModel::modelReset, this, &ServerOverviewWindow::restoreSelection);
    m_noticeSubscription = overview.noticeAdded.subscribe([this](const OverviewNotice &notice) { addNotice(notice); });
}

ServerOverviewWindow::~ServerOverviewWindow() { m_overview.noticeAdded.unsubscribe(m_noticeSubscription); }

void ServerOverviewWindow::keepGeometryIn(Preferences &state)
{
    // Only the pointer is kept, for closeEvent(), so `state` must still exist whenever the window
    // closes.
    m_state = &state;
    // The geometry is raw bytes and the preference a string, hence Base64 both ways.
    // restoreGeometry() leaves the window as it is when it cannot read the bytes.
    restoreGeometry(QByteArray::fromBase64(QByteArray::fromStdString(state.stringValue(kGeometryKey))));
}

// The first size, or one kept on a wider screen, may not fit this one; the
// frame counts, once the window has one.
void ServerOverviewWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    const QRect available = screen()->availableGeometry();
    const QRect frame = frameGeometry();
    if (frame.width() > available.width()) {
        // resize() takes the size without the frame, so the frame's share comes off first: a 1300
        // wide frame around a 1284 wide window on a 1280 wide screen gives 1280 - 16 = 1264.
        resize(available.width() - (frame.width() - width()), height());
        move(available.left(), frame.top());
    }
}

void ServerOverviewWindow::closeEvent(QCloseEvent *event)
{
    // Null unless keepGeometryIn() was called; the window then closes without storing anything.
    if (m_state)
        m_state->setString(kGeometryKey, saveGeometry().toBase64().toStdString());
    QWidget::closeEvent(event);
}

void ServerOverviewWindow::addNotice(const OverviewNotice &notice)
{
    m_log->addItem(noticeLine(notice));
    // The oldest notice is at the top. takeItem() hands the item over to the caller, so it has to
    // be deleted here.
    while (m_log->count() > static_cast<int>(ServerOverview::kNoticesKept))
        delete m_log->takeItem(0);
    m_log->scrollToBottom();
}

std::vector<std::string> ServerOverviewWindow::selectedLabels() const
{
    std::vector<std::pair<int, std::string>> rows;
    for (const QModelIndex &index : m_table->selectionModel()->selectedRows())
        rows.emplace_back(index.row(), index.data(OverviewTableModel::kLabelRole).toString().toStdString());
    // selectedRows() promises no table order, so the pairs are sorted, by row number first: rows
    // 5, 1, 3 come out as 1, 3, 5.
    std::sort(rows.begin(), rows.end());
    std::vector<std::string> labels;
    for (auto &[row, label] : rows)
        labels.push_back(std::move(label));
    return labels;
}

std::string ServerOverviewWindow::currentLabel() const
{
    const QModelIndex current = m_table->selectionModel()->currentIndex();
    return current.isValid() ? current.data(OverviewTableModel::kLabelRole).toString().toStdString() : std::string();
}

void ServerOverviewWindow::keepSelection()
{
    // Labels are stored because the reset makes every model index invalid.
    m_keptSelection = selectedLabels();
    m_keptCurrent = currentLabel();
}

void ServerOverviewWindow::restoreSelection()
{
    QItemSelection selection;
    QModelIndex current;
    // Only rows that pass the filter are visited, so a kept label that is hidden or no longer in
    // the list is simply not selected.
    for (int row = 0; row < m_sorted->rowCount(); ++row) {
        const QModelIndex index = m_sorted->index(row, 0);
        const std::string label = index.data(OverviewTableModel::kLabelRole).toString().toStdString();
        // The range spans all columns because selectedRows(), which selectedLabels() relies on,
        // returns only rows selected in full.
        if (std::find(m_keptSelection.begin(), m_keptSelection.end(), label) != m_keptSelection.end())
            selection.select(index, m_sorted->index(row, OverviewTableModel::ColumnCount - 1));
        if (label == m_keptCurrent)
            current = index;
    }
    // NoUpdate moves the current row without touching the selection, which the next call replaces
    // in one step; an empty selection clears it.
    if (current.isValid())
        m_table->selectionModel()->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
    m_table->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}

} // namespace vx
