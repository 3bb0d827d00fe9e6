/*
 * Passes each alert on to the wrapped m_inner with the application's override cursors taken off,
 * so that a busy cursor set by running work does not cover the alert. The lift is a local object
 * in each method: the cursors return when the inner call ends, also if it throws, and the answer
 * goes back unchanged.
 */
#include "app/window/BusyCursorAlerts.h"

#include <QApplication>
#include <QCursor>

namespace vx {

namespace {

// Takes every override cursor off for its lifetime and puts them back after.
class CursorLift final {
public:
    CursorLift()
    {
        // Override cursors form a stack and overrideCursor() gives its top, or null once it is
        // empty. The cursor is copied first, because restoring removes the one pointed to.
        while (const QCursor *cursor = QApplication::overrideCursor()) {
            m_lifted.push_back(*cursor);
            QApplication::restoreOverrideCursor();
        }
    }
    ~CursorLift()
    {
        // Lifting stored the top first, so putting back runs in reverse: a wait cursor set over a
        // busy one is stored as wait, busy and set again as busy, wait, which leaves wait on top.
        for (auto it = m_lifted.rbegin(); it != m_lifted.rend(); ++it)
            QApplication::setOverrideCursor(*it);
    }
    // A copy would put the same cursors back a second time.
    CursorLift(const CursorLift &) = delete;
    CursorLift &operator=(const CursorLift &) = delete;

private:
    std::vector<QCursor> m_lifted;
};

} // namespace

void BusyCursorAlerts::showAlert(const std::string &title, const std::string &text, const std::string &button)
{
    const CursorLift lift;
    m_inner.showAlert(title, text, button);
}

void BusyCursorAlerts::showDetailedAlert(const std::string &title, const std::string &text, const std::string &details,
                                         const std::string &button)
{
    const CursorLift lift;
    m_inner.showDetailedAlert(title, text, details, button);
}

bool BusyCursorAlerts::showDetailedAlertWithCheckBox(const std::string &title, const std::string &text,
                                                     const std::string &details, const std::string &checkBox,
                                                     const std::string &button)
{
    const CursorLift lift;
    return m_inner.showDetailedAlertWithCheckBox(title, text, details, checkBox, button);
}

bool BusyCursorAlerts::showAlertOfferingStop(const std::string &title, const std::string &text,
                                             const std::string &stopButton, const std::string &button)
{
    const CursorLift lift;
    return m_inner.showAlertOfferingStop(title, text, stopButton, button);
}

bool BusyCursorAlerts::askYesNo(const std::string &title, const std::string &text, const std::string &yesButton,
                                const std::string &noButton)
{
    const CursorLift lift;
    return m_inner.askYesNo(title, text, yesButton, noButton);
}

} // namespace vx
