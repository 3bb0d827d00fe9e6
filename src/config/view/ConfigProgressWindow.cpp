#include "config/view/ConfigProgressWindow.h"

#include <QCloseEvent>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>

namespace vx {

namespace {

// Escape and the close box ask to cancel like the button; the window itself
// stays until the load ends, so the main window takes no input meanwhile.
class LoadProgressDialog final : public QProgressDialog {
public:
    using QProgressDialog::QProgressDialog;

protected:
    void reject() override { emit canceled(); }
    void closeEvent(QCloseEvent *event) override
    {
        event->ignore();
        emit canceled();
    }
};

} // namespace

ConfigProgressWindow::ConfigProgressWindow(QWidget *parentWindow, std::function<void()> onCancel)
    : m_parentWindow(parentWindow), m_onCancel(std::move(onCancel))
{
}

ConfigProgressWindow::~ConfigProgressWindow() { delete m_dialog; }

void ConfigProgressWindow::showProgressWindow(const std::string &title, double progressMax, double currentProgress)
{
    closeProgressWindow();
    m_title = title;
    m_status.clear();
    m_dialog = new LoadProgressDialog(m_parentWindow);
    m_cancelled = false;
    m_dialog->setObjectName(QStringLiteral("configProgressWindow"));
    m_dialog->setWindowTitle(tr("Load Configuration"));
    m_dialog->setWindowModality(Qt::WindowModal);
    m_dialog->setAutoClose(false);
    m_dialog->setAutoReset(false);
    m_dialog->setMinimumDuration(0);
    m_dialog->setMinimumWidth(420);
    // Our own bar, set directly: the dialog's setValue would run a nested
    // event loop inside the worker's step on the main thread.
    m_bar = new QProgressBar(m_dialog);
    m_bar->setObjectName(QStringLiteral("configProgressBar"));
    // The value is the position of the setting just sent, so a percentage
    // would never reach 100; the label counts the settings instead.
    m_bar->setTextVisible(false);
    m_dialog->setBar(m_bar);
    auto *cancel = new QPushButton(tr("Cancel"), m_dialog);
    cancel->setObjectName(QStringLiteral("configProgressCancel"));
    m_dialog->setCancelButton(cancel);
    // Cancel stops the worker after the request being sent; the dialog stays
    // until the worker closes it.
    // (The dialog makes that connection by name, so it is undone by name.)
    disconnect(m_dialog, SIGNAL(canceled()), m_dialog, SLOT(cancel()));
    connect(m_dialog, &QProgressDialog::canceled, this, [this, cancel] {
        if (m_cancelled)
            return;
        m_cancelled = true;
        cancel->setEnabled(false);
        m_status = tr("Stopping after the request being sent…").toStdString();
        applyLabel();
        if (m_onCancel)
            m_onCancel();
    });
    setProgressMax(progressMax);
    setCurrentProgress(currentProgress);
    applyLabel();
    m_dialog->open();
}

void ConfigProgressWindow::setProgressMax(double progressMax)
{
    m_progressMax = progressMax;
    if (m_bar && !std::isnan(progressMax))
        m_bar->setMaximum(int(progressMax));
}

void ConfigProgressWindow::setCurrentProgress(double currentProgress)
{
    m_currentProgress = currentProgress;
    if (m_bar && !std::isnan(currentProgress))
        m_bar->setValue(int(currentProgress));
}

void ConfigProgressWindow::setStatusText(const std::string &text)
{
    if (m_cancelled)
        return; // keeps saying that it stops
    m_status = text;
    applyLabel();
}

void ConfigProgressWindow::applyLabel()
{
    if (!m_dialog)
        return;
    QString label = QString::fromStdString(m_title);
    if (!m_status.empty())
        label += QLatin1Char('\n') + QString::fromStdString(m_status);
    m_dialog->setLabelText(label);
}

void ConfigProgressWindow::closeProgressWindow()
{
    if (!m_dialog)
        return;
    QProgressDialog *dialog = m_dialog;
    m_dialog = nullptr;
    m_bar = nullptr;
    dialog->hide();
    dialog->deleteLater();
}

} // namespace vx
