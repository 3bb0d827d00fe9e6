#pragma once

#include "config/ConfigLoadView.h"

#include <QObject>

#include <cmath>
#include <functional>
#include <string>

class QProgressBar;
class QProgressDialog;
class QWidget;

namespace vx {

// The progress window of a configuration load: a window-modal progress
// dialog over the main window with a title, the current setting, the time
// left and a Cancel button. Values set before the dialog exists are kept and
// applied when it is made, so the order of the calls does not matter.
class ConfigProgressWindow final : public QObject, public ConfigLoadView {
    Q_OBJECT
public:
    // `onCancel` runs when the administrator presses Cancel.
    ConfigProgressWindow(QWidget *parentWindow, std::function<void()> onCancel);
    ~ConfigProgressWindow() override;

    void showProgressWindow(const std::string &title, double progressMax, double currentProgress) override;
    void setProgressMax(double progressMax) override;
    void setCurrentProgress(double currentProgress) override;
    void setStatusText(const std::string &text) override;
    void closeProgressWindow() override;

    const std::string &title() const { return m_title; }
    double progressMax() const { return m_progressMax; }
    double currentProgress() const { return m_currentProgress; }
    // The open dialog; none when it is closed.
    QProgressDialog *dialog() const { return m_dialog; }

private:
    void applyLabel();

    QWidget *m_parentWindow;
    std::function<void()> m_onCancel;
    QProgressDialog *m_dialog = nullptr;
    QProgressBar *m_bar = nullptr;
    std::string m_title;
    std::string m_status;
    double m_progressMax = std::nan("");
    double m_currentProgress = std::nan("");
    bool m_cancelled = false;
};

} // namespace vx
