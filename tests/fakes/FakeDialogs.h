/*
 * Opening a sheet stores its description and callbacks in the slot for its kind and returns at
 * once; the test then plays the user by calling a helper or the stored callbacks. Each kind has
 * one slot, so sheets of different kinds can be open together, while a second of the same kind
 * replaces the first without running its `ended`. The helpers do not check their slot, so the
 * matching sheet must be open when they are called.
 */
#pragma once

#include "platform/Dialogs.h"

#include <optional>
#include <string>
#include <vector>

namespace vx::test {

// Holds the sheet that is open and its callbacks, so a test can look at it
// and finish it: type a name, choose rows, pick pairs, answer, or close.
// Opening a second sheet while one is open is recorded as well.
class FakeDialogs final : public Dialogs {
public:
    void askForName(const NameSheet &sheet, std::function<bool(const std::string &)> accept,
                    std::function<void(bool)> ended) override
    {
        opened.push_back(sheet.title);
        name = PendingName{sheet, std::move(accept), std::move(ended)};
    }
    void chooseNames(const ListSheet &sheet, std::function<void(const std::vector<std::string> &)> ended) override
    {
        opened.push_back(sheet.title);
        list = PendingList{sheet, std::move(ended)};
    }
    void askForMessages(const MessageSheet &sheet, std::function<bool(const std::string &, const std::string &)> add,
                        std::function<void()> ended) override
    {
        opened.push_back(sheet.title);
        messages = PendingMessages{sheet, std::move(add), std::move(ended)};
    }
    void pickMapAndGametype(const PairPickerSheet &sheet,
                            std::function<void(const std::string &, const std::string &)> picked,
                            std::function<void()> ended) override
    {
        // This entry is a fixed text rather than a title taken from the sheet.
        opened.push_back("pair picker");
        picker = PendingPicker{sheet, std::move(picked), std::move(ended)};
    }
    void chooseFile(const FileSheet &sheet, std::function<void(std::optional<std::string>)> ended) override
    {
        opened.push_back(sheet.title);
        file = PendingFile{sheet, std::move(ended)};
    }
    void askQuestion(const QuestionSheet &sheet, std::function<void(QuestionAnswer)> ended) override
    {
        opened.push_back(sheet.title);
        question = PendingQuestion{sheet, std::move(ended)};
    }
    // The callback is dropped and the returned sheet ignores its updates, so a test sees only that
    // progress was shown.
    std::unique_ptr<ProgressSheet> showProgress(const std::string &title, std::function<void()>) override
    {
        opened.push_back(title);
        return std::make_unique<NoProgress>();
    }

    // Presses the name sheet's button with `typed`; true when the sheet closed.
    bool typeName(const std::string &typed)
    {
        // A refused name leaves the sheet open with its callbacks, so the test can type another.
        if (!name->accept(typed))
            return false;
        // The callback is moved out and the slot emptied before the call, because `ended` may open
        // another name sheet. Resetting afterwards would throw that new sheet away.
        auto ended = std::move(name->ended);
        name.reset();
        ended(true);
        return true;
    }
    // Ends the sheet with false and without consulting `accept`.
    void cancelName()
    {
        auto ended = std::move(name->ended);
        name.reset();
        ended(false);
    }
    // The names are passed on as given, without checking that the sheet offers them.
    void choose(const std::vector<std::string> &names)
    {
        auto ended = std::move(list->ended);
        list.reset();
        ended(names);
    }
    void answer(QuestionAnswer answer)
    {
        auto ended = std::move(question->ended);
        question.reset();
        ended(answer);
    }
    // Reports no choice: a test that wants pairs picked calls `picker->picked` first, as often as
    // it likes.
    void closePicker()
    {
        auto ended = std::move(picker->ended);
        picker.reset();
        if (ended) // may be empty, as the real sheets allow
            ended();
    }

    struct PendingName {
        NameSheet sheet;
        std::function<bool(const std::string &)> accept;
        std::function<void(bool)> ended;
    };
    struct PendingList {
        ListSheet sheet;
        std::function<void(const std::vector<std::string> &)> ended;
    };
    // No helper exists for this sheet, so a test calls `add` and `ended` on the slot and empties
    // it itself.
    struct PendingMessages {
        MessageSheet sheet;
        std::function<bool(const std::string &, const std::string &)> add;
        std::function<void()> ended;
    };
    struct PendingPicker {
        PairPickerSheet sheet;
        std::function<void(const std::string &, const std::string &)> picked;
        std::function<void()> ended;
    };
    struct PendingFile {
        FileSheet sheet;
        std::function<void(std::optional<std::string>)> ended;
    };
    struct PendingQuestion {
        QuestionSheet sheet;
        std::function<void(QuestionAnswer)> ended;
    };

    // A filled slot means that a sheet of that kind is open.
    std::optional<PendingName> name;
    std::optional<PendingList> list;
    std::optional<PendingMessages> messages;
    std::optional<PendingPicker> picker;
    std::optional<PendingFile> file;
    std::optional<PendingQuestion> question;
    // Entries stay after a sheet closes, so the size tells how many were opened in total.
    std::vector<std::string> opened; // titles of every sheet opened, in order

private:
    struct NoProgress final : ProgressSheet {
        void setText(const std::string &) override {}
        void setProgress(std::size_t, std::size_t) override {}
    };
};

} // namespace vx::test
