#pragma once

#include "platform/Alerts.h"

#include <QPointer>
#include <QWidget>

namespace vx {

class ModalState;

// Alerts as application-modal message boxes. While one is open the shared
// ModalState says so, which holds our timers back.
class QtAlerts final : public Alerts {
public:
    explicit QtAlerts(ModalState &modal, QWidget *parentWindow = nullptr);

    // The window the alerts are centred on; the active window when unset.
    void setParentWindow(QWidget *window);

    void showAlert(const std::string &title, const std::string &text, const std::string &button = "OK") override;
    void showDetailedAlert(const std::string &title, const std::string &text, const std::string &details,
                           const std::string &button = "OK") override;
    bool showDetailedAlertWithCheckBox(const std::string &title, const std::string &text, const std::string &details,
                                       const std::string &checkBox, const std::string &button = "OK") override;
    bool showAlertOfferingStop(const std::string &title, const std::string &text, const std::string &stopButton,
                               const std::string &button = "OK") override;
    bool askYesNo(const std::string &title, const std::string &text, const std::string &yesButton = "Yes",
                  const std::string &noButton = "No") override;

    // The object name every alert box carries, so that tests can find it.
    static QString objectName();

private:
    ModalState &m_modal;
    QPointer<QWidget> m_parentWindow;
};

} // namespace vx
