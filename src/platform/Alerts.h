#pragma once

#include <string>

namespace vx {

// Modal alerts shown to the administrator. Each has a fixed title and text.
class Alerts {
public:
    virtual ~Alerts() = default;

    // One default button (usually "OK"); returns when the alert is closed.
    virtual void showAlert(const std::string &title, const std::string &text, const std::string &button = "OK") = 0;

    // The one-button form with a longer text the administrator can unfold
    // (a list of names, for example). Without a place for it, it follows the text.
    virtual void showDetailedAlert(const std::string &title, const std::string &text, const std::string &details,
                                   const std::string &button = "OK")
    {
        showAlert(title, text + "\n\n" + details, button);
    }

    // The detailed form with a check box under the text (such as "Don't warn
    // again"); true when the administrator left it ticked. Without a place
    // for the box it is the detailed form, never ticked.
    virtual bool showDetailedAlertWithCheckBox(const std::string &title, const std::string &text,
                                               const std::string &details, const std::string &checkBox,
                                               const std::string &button = "OK")
    {
        (void)checkBox;
        showDetailedAlert(title, text, details, button);
        return false;
    }

    // The one-button form with a second button beside it that stops the
    // work the alert interrupts (a load's "Stop Loading"); true when the
    // administrator chose `stopButton`. Escape is the default button.
    virtual bool showAlertOfferingStop(const std::string &title, const std::string &text,
                                       const std::string &stopButton, const std::string &button = "OK")
    {
        showAlert(title, text, button);
        (void)stopButton;
        return false;
    }

    // The two-button form; true when the administrator chose `yesButton`.
    virtual bool askYesNo(const std::string &title, const std::string &text, const std::string &yesButton = "Yes",
                          const std::string &noButton = "No") = 0;
};

} // namespace vx
