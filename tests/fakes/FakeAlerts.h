#pragma once

#include "platform/Alerts.h"

#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace vx::test {

// Records every alert; answers Yes/No questions from a queue (No when empty).
class FakeAlerts final : public Alerts {
public:
    struct Shown {
        std::string title;
        std::string text;
        std::string button; // for a question: the Yes button's text
        bool question = false;
        std::string details; // the unfolding part of a detailed alert
        std::string stopButton = {}; // for an alert offering to stop
        std::string checkBox = {}; // the check box under the text, if any
    };

    void showAlert(const std::string &title, const std::string &text, const std::string &button) override
    {
        shown.push_back({title, text, button, false, {}, {}});
    }

    void showDetailedAlert(const std::string &title, const std::string &text, const std::string &details,
                           const std::string &button) override
    {
        shown.push_back({title, text, button, false, details, {}});
    }

    bool showDetailedAlertWithCheckBox(const std::string &title, const std::string &text, const std::string &details,
                                       const std::string &checkBox, const std::string &button) override
    {
        shown.push_back({title, text, button, false, details, {}, checkBox});
        return tickCheckBoxes;
    }

    bool showAlertOfferingStop(const std::string &title, const std::string &text, const std::string &stopButton,
                               const std::string &button) override
    {
        shown.push_back({title, text, button, false, {}, stopButton});
        return stopAt == shown.size() - 1;
    }

    bool askYesNo(const std::string &title, const std::string &text, const std::string &yesButton,
                  const std::string &) override
    {
        shown.push_back({title, text, yesButton, true, {}, {}});
        if (answers.empty())
            return false;
        const bool answer = answers.front();
        answers.pop_front();
        return answer;
    }

    std::vector<std::string> titles() const
    {
        std::vector<std::string> result;
        for (const auto &s : shown)
            result.push_back(s.title);
        return result;
    }

    std::vector<Shown> shown;
    std::deque<bool> answers;
    // The alert, counted from 0 among all shown, whose stop button is
    // chosen; every other alert offering to stop is answered with its default.
    std::optional<std::size_t> stopAt;
    // Whether the administrator ticks the check box of an alert that has one.
    bool tickCheckBoxes = false;
};

} // namespace vx::test
