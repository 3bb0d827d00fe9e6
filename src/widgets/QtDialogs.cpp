/*
 * Builds the main window's sheets from plain descriptions and turns what the user does in them
 * into callbacks. Each sheet function creates a dialog, connects its signals and only then hands
 * it to openSheet(), which shows it without blocking. Results are read from the widgets when the
 * dialog's finished signal arrives, while those widgets still exist. Progress works differently:
 * the caller gets a handle to update, and destroying that handle closes the dialog. The connected
 * handlers hold their own copies of the callbacks, because the function that received them has
 * returned before the user answers.
 */
#include "widgets/QtDialogs.h"

#include "widgets/MapGametypePairWindowController.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QVBoxLayout>

namespace vx {

namespace {

QString toQt(const std::string &text) { return QString::fromStdString(text); }

// Every sheet is window-modal, goes when it ended and reports its end once.
void openSheet(QDialog *dialog, const std::string &title)
{
    dialog->setWindowTitle(toQt(title));
    dialog->setWindowModality(Qt::WindowModal);
    // Qt defers this deletion to the event loop, so handlers of finished can still read the
    // dialog's fields and selection.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

} // namespace

// The accept callback decides whether the sheet may close: when it returns false, the dialog stays
// open with the typed name still in place. It is called without a check and so must be set, while
// ended may be empty. Cancel and Escape go through reject() and report false.
void QtDialogs::askForName(const NameSheet &sheet, std::function<bool(const std::string &)> accept,
                           std::function<void(bool)> ended)
{
    auto *dialog = new QDialog(m_window);
    dialog->setObjectName(QStringLiteral("nameSheet"));
    auto *field = new QLineEdit;
    field->setObjectName(QStringLiteral("nameField"));
    auto *buttons = new QDialogButtonBox;
    QPushButton *ok = buttons->addButton(toQt(sheet.button), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("acceptButton"));
    ok->setDefault(true);
    // The field starts empty, and textChanged reports nothing until the first change, so the
    // starting state is set by hand.
    ok->setEnabled(false);
    buttons->addButton(QDialogButtonBox::Cancel);
    // The widgets were made without a parent; the layout hands them to the dialog, which then
    // deletes them with itself.
    auto *layout = new QFormLayout(dialog);
    layout->addRow(toQt(sheet.prompt), field);
    layout->addRow(buttons);
    QObject::connect(field, &QLineEdit::textChanged, ok, [ok](const QString &text) { ok->setEnabled(!text.isEmpty()); });
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, [dialog, field, accept] {
        if (accept(field->text().toStdString()))
            dialog->accept();
    });
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    QObject::connect(dialog, &QDialog::finished, dialog, [ended](int result) {
        if (ended)
            ended(result == QDialog::Accepted);
    });
    openSheet(dialog, sheet.title);
}

// Passes the selected names to ended, or an empty list when the sheet is closed without accepting.
// Only the text comes back, so two equal names in the list cannot be told apart by the caller.
void QtDialogs::chooseNames(const ListSheet &sheet, std::function<void(const std::vector<std::string> &)> ended)
{
    auto *dialog = new QDialog(m_window);
    dialog->setObjectName(QStringLiteral("listSheet"));
    auto *list = new QListWidget;
    list->setObjectName(QStringLiteral("nameList"));
    list->setSelectionMode(sheet.multiple ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
    for (const auto &name : sheet.names)
        list->addItem(toQt(name));
    auto *buttons = new QDialogButtonBox;
    QPushButton *ok = buttons->addButton(toQt(sheet.button), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("acceptButton"));
    ok->setEnabled(false);
    buttons->addButton(QDialogButtonBox::Close);
    auto *layout = new QVBoxLayout(dialog);
    layout->addWidget(list);
    layout->addWidget(buttons);
    QObject::connect(list, &QListWidget::itemSelectionChanged, ok,
                     [ok, list] { ok->setEnabled(!list->selectedItems().isEmpty()); });
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    // A double click accepts only where one name is wanted; with multiple selection it would end
    // the sheet while the user is still collecting names.
    if (!sheet.multiple)
        QObject::connect(list, &QListWidget::itemDoubleClicked, dialog, &QDialog::accept);
    // Walking the rows returns the names in list order, whatever order they were clicked in: with
    // A, B, C in the list, selecting C and then A gives A, C.
    QObject::connect(dialog, &QDialog::finished, dialog, [ended, list](int result) {
        std::vector<std::string> chosen;
        if (result == QDialog::Accepted)
            for (int row = 0; row < list->count(); ++row)
                if (list->item(row)->isSelected())
                    chosen.push_back(list->item(row)->text().toStdString());
        if (ended)
            ended(chosen);
    });
    openSheet(dialog, sheet.title);
}

void QtDialogs::askForMessages(const MessageSheet &sheet,
                               std::function<bool(const std::string &, const std::string &)> add,
                               std::function<void()> ended)
{
    auto *dialog = new QDialog(m_window);
    dialog->setObjectName(QStringLiteral("messageSheet"));
    auto *message = new QLineEdit;
    message->setObjectName(QStringLiteral("messageTextField"));
    message->setMinimumWidth(360); // room for a whole message with its colour codes
    auto *duration = new QLineEdit;
    duration->setObjectName(QStringLiteral("durationTextField"));
    auto *buttons = new QDialogButtonBox;
    // ActionRole does not raise the button box's accepted signal, so the button needs its own
    // clicked connection, and pressing it does not end the sheet.
    QPushButton *addButton = buttons->addButton(QObject::tr("Add"), QDialogButtonBox::ActionRole);
    addButton->setObjectName(QStringLiteral("addButton"));
    addButton->setDefault(true); // Return adds; the sheet stays open for the next
    addButton->setEnabled(false);
    buttons->addButton(QDialogButtonBox::Close);
    auto *layout = new QFormLayout(dialog);
    layout->addRow(QObject::tr("Message:"), message);
    layout->addRow(QObject::tr("Duration (seconds):"), duration);
    layout->addRow(buttons);
    const auto follow = [addButton, message, duration] {
        addButton->setEnabled(!message->text().isEmpty() && !duration->text().isEmpty());
    };
    // textEdited reports the user's typing but not clear(), so emptying the message after an Add
    // does not run this check.
    QObject::connect(message, &QLineEdit::textEdited, dialog, follow);
    QObject::connect(duration, &QLineEdit::textEdited, dialog, follow);
    QObject::connect(addButton, &QPushButton::clicked, dialog, [add, message, duration] {
        // Both are checked again: the button may still show enabled after an Add.
        if (message->text().isEmpty() || duration->text().isEmpty())
            return;
        // The duration is passed on as typed, so judging it is up to add. A false result leaves
        // both fields as they were for correction; after success only the message is emptied, and
        // the duration carries over to the next one.
        if (add(message->text().toStdString(), duration->text().toStdString())) {
            message->clear();
            message->setFocus();
        }
    });
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    QObject::connect(dialog, &QDialog::finished, dialog, [ended](int) {
        if (ended)
            ended();
    });
    openSheet(dialog, sheet.title);
}

void QtDialogs::pickMapAndGametype(const PairPickerSheet &sheet,
                                   std::function<void(const std::string &, const std::string &)> picked,
                                   std::function<void()> ended)
{
    auto *picker = new MapGametypePairWindowController(m_window, sheet.maps, sheet.gametypes);
    // setMode() accepts only 1 and 2, so the enum's values must stay in step with those numbers.
    picker->setMode(static_cast<int>(sheet.mode));
    picker->setPicked(std::move(picked));
    QObject::connect(picker, &QDialog::finished, picker, [ended](int) {
        if (ended)
            ended();
    });
    openSheet(picker, "Choose a Map and a Gametype");
}

// Reports the chosen path, or nullopt when the dialog was dismissed. Nothing is opened or written
// here.
void QtDialogs::chooseFile(const FileSheet &sheet, std::function<void(std::optional<std::string>)> ended)
{
    auto *dialog = new QFileDialog(m_window, toQt(sheet.title), QString(), toQt(sheet.nameFilter));
    dialog->setAcceptMode(sheet.forSaving ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Saving must allow a name that does not exist yet; opening must not.
    dialog->setFileMode(sheet.forSaving ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (!sheet.suggestedName.empty())
        dialog->selectFile(toQt(sheet.suggestedName));
    QObject::connect(dialog, &QDialog::finished, dialog, [ended, dialog](int result) {
        std::optional<std::string> path;
        if (result == QDialog::Accepted && !dialog->selectedFiles().isEmpty())
            path = dialog->selectedFiles().front().toStdString();
        if (ended)
            ended(path);
    });
    openSheet(dialog, sheet.title);
}

void QtDialogs::askQuestion(const QuestionSheet &sheet, std::function<void(QuestionAnswer)> ended)
{
    auto *box = new QMessageBox(m_window);
    box->setObjectName(QStringLiteral("questionSheet"));
    box->setIcon(QMessageBox::Question);
    // Keeps text that happens to look like markup from being rendered as such.
    box->setTextFormat(Qt::PlainText);
    box->setText(toQt(sheet.text));
    QPushButton *yes = box->addButton(toQt(sheet.yesButton), QMessageBox::YesRole);
    QPushButton *no = box->addButton(toQt(sheet.noButton), QMessageBox::NoRole);
    QPushButton *cancel = box->addButton(toQt(sheet.cancelButton), QMessageBox::RejectRole);
    box->setDefaultButton(yes);
    box->setEscapeButton(cancel);
    // The result number does not identify custom buttons, so the clicked button is compared
    // instead. Anything other than yes or no, including no button at all, counts as Cancel.
    QObject::connect(box, &QMessageBox::finished, box, [ended, box, yes, no](int) {
        const QAbstractButton *clicked = box->clickedButton();
        const QuestionAnswer answer = clicked == yes  ? QuestionAnswer::Yes
                                      : clicked == no ? QuestionAnswer::No
                                                      : QuestionAnswer::Cancel;
        if (ended)
            ended(answer);
    });
    openSheet(box, sheet.title);
}

namespace {

// A handle that does not own its dialog: the dialog may be gone first, for instance with its
// parent window, and the calls then do nothing.
class QtProgressSheet final : public ProgressSheet {
public:
    explicit QtProgressSheet(QProgressDialog *dialog) : m_dialog(dialog) {}
    ~QtProgressSheet() override
    {
        if (m_dialog)
            m_dialog->close();
    }
    void setText(const std::string &text) override
    {
        if (m_dialog)
            m_dialog->setLabelText(toQt(text));
    }
    void setProgress(std::size_t done, std::size_t total) override
    {
        if (!m_dialog)
            return;
        // The maximum goes first, because a value outside the range is not taken: from the initial
        // 0 to 0 range, 3 of 10 needs the maximum at 10 before 3 fits. A total of 0 keeps the busy
        // indicator.
        m_dialog->setMaximum(static_cast<int>(total));
        // On a modal progress dialog setValue() may process events, so other handlers can run
        // before this returns.
        m_dialog->setValue(static_cast<int>(done));
    }

private:
    // Becomes null by itself when the dialog is deleted.
    QPointer<QProgressDialog> m_dialog;
};

} // namespace

std::unique_ptr<ProgressSheet> QtDialogs::showProgress(const std::string &title, std::function<void()> cancelled)
{
    auto *dialog = new QProgressDialog(m_window);
    dialog->setObjectName(QStringLiteral("progressSheet"));
    dialog->setMinimumDuration(0);
    // With these two on, reaching the maximum would reset and hide the sheet; its end is left to
    // the handle.
    dialog->setAutoClose(false);
    dialog->setAutoReset(false);
    // An empty range shows a busy indicator until the first setProgress() brings a total.
    dialog->setRange(0, 0);
    if (cancelled)
        QObject::connect(dialog, &QProgressDialog::canceled, dialog, cancelled);
    else
        dialog->setCancelButton(nullptr);
    openSheet(dialog, title);
    return std::make_unique<QtProgressSheet>(dialog);
}

} // namespace vx
