#pragma once

#include "platform/Alerts.h"

namespace vx {

// Lifts the busy cursor while an alert is open: the handshake shows its
// alerts while the window is marked busy, and the administrator must see an
// ordinary pointer on the alert's buttons.
class BusyCursorAlerts final : public Alerts {
public:
    explicit BusyCursorAlerts(Alerts &inner) : m_inner(inner) {}

    void showAlert(const std::string &title, const std::string &text, const std::string &button = "OK") override;
    void showDetailedAlert(const std::string &title, const std::string &text, const std::string &details,
                           const std::string &button = "OK") override;
    bool showDetailedAlertWithCheckBox(const std::string &title, const std::string &text, const std::string &details,
                                       const std::string &checkBox, const std::string &button = "OK") override;
    bool showAlertOfferingStop(const std::string &title, const std::string &text, const std::string &stopButton,
                               const std::string &button = "OK") override;
    bool askYesNo(const std::string &title, const std::string &text, const std::string &yesButton = "Yes",
                  const std::string &noButton = "No") override;

private:
    Alerts &m_inner;
};

} // namespace vx
