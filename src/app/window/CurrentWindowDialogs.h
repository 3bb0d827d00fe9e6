/*
 * Forwards each dialog request to whichever Dialogs the stored function returns at that moment.
 * The target is looked up anew for each call, so a sheet asked for after the administrator changes
 * windows goes to the new window's Dialogs. Callbacks are moved along unwrapped, so answers reach
 * the requester without passing through here again.
 */
#pragma once

#include "platform/Dialogs.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vx {

// The sheets of a part every window shares (the rotation stores): each opens
// over the window the administrator works in, which `current` names.
class CurrentWindowDialogs final : public Dialogs {
public:
    // The function must not be empty, since calling an empty std::function throws, and the Dialogs
    // it returns must still exist when a request is made.
    explicit CurrentWindowDialogs(std::function<Dialogs &()> current) : m_current(std::move(current)) {}

    void askForName(const NameSheet &sheet, std::function<bool(const std::string &)> accept,
                    std::function<void(bool)> ended) override
    {
        m_current().askForName(sheet, std::move(accept), std::move(ended));
    }
    void chooseNames(const ListSheet &sheet, std::function<void(const std::vector<std::string> &)> ended) override
    {
        m_current().chooseNames(sheet, std::move(ended));
    }
    void askForMessages(const MessageSheet &sheet, std::function<bool(const std::string &, const std::string &)> add,
                        std::function<void()> ended) override
    {
        m_current().askForMessages(sheet, std::move(add), std::move(ended));
    }
    void pickMapAndGametype(const PairPickerSheet &sheet,
                            std::function<void(const std::string &, const std::string &)> picked,
                            std::function<void()> ended) override
    {
        m_current().pickMapAndGametype(sheet, std::move(picked), std::move(ended));
    }
    void chooseFile(const FileSheet &sheet, std::function<void(std::optional<std::string>)> ended) override
    {
        m_current().chooseFile(sheet, std::move(ended));
    }
    void askQuestion(const QuestionSheet &sheet, std::function<void(QuestionAnswer)> ended) override
    {
        m_current().askQuestion(sheet, std::move(ended));
    }
    std::unique_ptr<ProgressSheet> showProgress(const std::string &title, std::function<void()> cancelled) override
    {
        // The caller owns the returned sheet; a later change of window does not replace it.
        return m_current().showProgress(title, std::move(cancelled));
    }

private:
    std::function<Dialogs &()> m_current;
};

} // namespace vx
