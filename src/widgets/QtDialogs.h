#pragma once

#include "platform/Dialogs.h"

#include <QPointer>
#include <QWidget>

namespace vx {

// The sheets as window-modal dialogs on the main window. Each opens with
// open() and returns at once; the callbacks run from the dialog's signals,
// and the dialog deletes itself once it ended.
class QtDialogs final : public Dialogs {
public:
    explicit QtDialogs(QWidget *window) : m_window(window) {}

    void askForName(const NameSheet &sheet, std::function<bool(const std::string &)> accept,
                    std::function<void(bool)> ended) override;
    void chooseNames(const ListSheet &sheet, std::function<void(const std::vector<std::string> &)> ended) override;
    void askForMessages(const MessageSheet &sheet, std::function<bool(const std::string &, const std::string &)> add,
                        std::function<void()> ended) override;
    void pickMapAndGametype(const PairPickerSheet &sheet,
                            std::function<void(const std::string &, const std::string &)> picked,
                            std::function<void()> ended) override;
    void chooseFile(const FileSheet &sheet, std::function<void(std::optional<std::string>)> ended) override;
    void askQuestion(const QuestionSheet &sheet, std::function<void(QuestionAnswer)> ended) override;
    std::unique_ptr<ProgressSheet> showProgress(const std::string &title, std::function<void()> cancelled) override;

private:
    QPointer<QWidget> m_window;
};

} // namespace vx
