#include "app/qt/QtAlerts.h"

#include "app/qt/ModalState.h"

#include <QApplication>
#include <QCheckBox>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

namespace vx {

namespace {

QString toQt(const std::string &text) { return QString::fromStdString(text); }

// Server replies end up in alerts, so the text is never read as markup.
void fill(QMessageBox &box, const std::string &title, const std::string &text)
{
    box.setObjectName(QtAlerts::objectName());
    box.setWindowModality(Qt::ApplicationModal);
    box.setTextFormat(Qt::PlainText);
    box.setWindowTitle(toQt(title));
#ifdef Q_OS_MACOS
    // macOS shows no title on a message box: the title leads in bold instead.
    box.setText(toQt(title));
    box.setInformativeText(toQt(text));
#else
    box.setText(toQt(text));
#endif
}

// Shows the box until a button ends it, holding the timers back meanwhile;
// the button clicked.
QAbstractButton *execute(QMessageBox &box, ModalState &modal, QPushButton *defaultButton, QPushButton *escapeButton)
{
    box.setDefaultButton(defaultButton);
    box.setEscapeButton(escapeButton);
    // An alert raised from an open sheet (a name already in use) hands the
    // keyboard back to the sheet, not to the window the sheet blocks.
    const QPointer<QWidget> sheet = QApplication::activeModalWidget();
    {
        ModalState::Guard open(modal);
        box.exec();
    }
    if (sheet && sheet->isVisible())
        sheet->activateWindow();
    return box.clickedButton();
}

} // namespace

QtAlerts::QtAlerts(ModalState &modal, QWidget *parentWindow) : m_modal(modal), m_parentWindow(parentWindow) {}

void QtAlerts::setParentWindow(QWidget *window) { m_parentWindow = window; }

QString QtAlerts::objectName() { return QStringLiteral("vantorelixAlert"); }

void QtAlerts::showAlert(const std::string &title, const std::string &text, const std::string &button)
{
    showDetailedAlert(title, text, {}, button);
}

void QtAlerts::showDetailedAlert(const std::string &title, const std::string &text, const std::string &details,
                                 const std::string &button)
{
    showDetailedAlertWithCheckBox(title, text, details, {}, button);
}

bool QtAlerts::showDetailedAlertWithCheckBox(const std::string &title, const std::string &text,
                                             const std::string &details, const std::string &checkBox,
                                             const std::string &button)
{
    QMessageBox box(m_parentWindow ? m_parentWindow.data() : QApplication::activeWindow());
    fill(box, title, text);
    if (!details.empty())
        box.setDetailedText(toQt(details));
    if (!checkBox.empty())
        box.setCheckBox(new QCheckBox(toQt(checkBox), &box));
    box.setIcon(QMessageBox::Warning);
    QPushButton *ok = box.addButton(toQt(button), QMessageBox::AcceptRole);
    execute(box, m_modal, ok, ok);
    return box.checkBox() && box.checkBox()->isChecked();
}

bool QtAlerts::showAlertOfferingStop(const std::string &title, const std::string &text, const std::string &stopButton,
                                     const std::string &button)
{
    QMessageBox box(m_parentWindow ? m_parentWindow.data() : QApplication::activeWindow());
    fill(box, title, text);
    box.setIcon(QMessageBox::Warning);
    QPushButton *stop = box.addButton(toQt(stopButton), QMessageBox::DestructiveRole);
    QPushButton *ok = box.addButton(toQt(button), QMessageBox::AcceptRole);
    return execute(box, m_modal, ok, ok) == stop;
}

bool QtAlerts::askYesNo(const std::string &title, const std::string &text, const std::string &yesButton,
                        const std::string &noButton)
{
    QMessageBox box(m_parentWindow ? m_parentWindow.data() : QApplication::activeWindow());
    fill(box, title, text);
    box.setIcon(QMessageBox::Question);
    QPushButton *yes = box.addButton(toQt(yesButton), QMessageBox::YesRole);
    QPushButton *no = box.addButton(toQt(noButton), QMessageBox::NoRole);
    return execute(box, m_modal, yes, no) == yes;
}

} // namespace vx
