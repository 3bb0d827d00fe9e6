/*
 * Builds the Help menu at the end of a window's menu bar and answers its entries. The shortcut
 * list is gathered from the window's live actions each time it is opened: first by walking the
 * menus, then by searching the window's child actions, with a set of those already seen keeping
 * the two passes from listing one twice. Documents are looked up by file name in the folders given
 * at construction and handed to an opener, and either step failing ends in an alert. The sheets
 * are window-modal and delete themselves on closing.
 */
#include "app/window/HelpMenu.h"

#include "platform/Alerts.h"

#include <QAction>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QTableWidget>
#include <QUrl>
#include <QVBoxLayout>

#include <set>
#include <system_error>

namespace vx {

namespace {

// A menu text without its mnemonic marks ("&&" is a plain "&").
QString plainText(QString text)
{
    // Doubled marks are parked as a control character so that removing the single ones spares
    // them: "&Save && Quit" becomes "Save & Quit".
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    return text;
}

// An action may carry several shortcuts; they share one row, separated by commas.
QString keysText(const QAction &action)
{
    QStringList keys;
    for (const QKeySequence &key : action.shortcuts())
        keys << key.toString(QKeySequence::NativeText);
    return keys.join(QStringLiteral(", "));
}

// Adds a row for each entry with a shortcut, descending into submenus with a longer path: "Recent"
// inside "Server" is listed under "Server > Recent".
void gatherMenu(const QMenu &menu, const QString &where, std::vector<HelpMenu::Shortcut> &rows,
                std::set<const QAction *> &seen)
{
    for (QAction *action : menu.actions()) {
        // Marked before the tests below, so submenu entries and actions without a row count as
        // seen too.
        seen.insert(action);
        if (action->menu()) {
            gatherMenu(*action->menu(), where + QStringLiteral(" > ") + plainText(action->text()), rows, seen);
            continue;
        }
        if (!action->isSeparator() && !action->shortcuts().isEmpty())
            rows.push_back({where, plainText(action->text()), keysText(*action)});
    }
}

// Names the place of an action outside the menus: the first non-menu widget it was added to that
// has an accessible name or, failing that, a window title. A widget with neither is passed over
// for the next.
QString controlName(const QAction &action)
{
    for (QObject *object : action.associatedObjects())
        if (auto *widget = qobject_cast<QWidget *>(object); widget && !qobject_cast<QMenu *>(widget)) {
            if (!widget->accessibleName().isEmpty())
                return widget->accessibleName();
            if (!widget->windowTitle().isEmpty())
                return widget->windowTitle();
        }
    return QStringLiteral("Window");
}

// Goes through UTF-16, so names outside the narrow character set survive the conversion.
std::filesystem::path toPath(const QString &path) { return std::filesystem::path(path.toStdU16String()); }

// On macOS an action whose text looks like About, Preferences or Quit would
// be moved to the application menu by its text; only the ones meant for it
// go there, by their role.
void keepActionsInTheirMenus(QMenuBar &bar)
{
    for (QAction *top : bar.actions())
        if (top->menu())
            for (QAction *action : top->menu()->actions())
                if (action->menuRole() == QAction::TextHeuristicRole)
                    action->setMenuRole(QAction::NoRole);
}

} // namespace

// The menu is a child of the window, but its actions call back into this object, which must
// therefore still exist whenever one is chosen. The window and the alerts are held by reference
// and must outlive it as well.
HelpMenu::HelpMenu(QMainWindow &window, Alerts &alerts, AboutFacts facts,
                   std::vector<std::filesystem::path> documentFolders, Opener open)
    : m_window(window), m_alerts(alerts), m_facts(std::move(facts)), m_folders(std::move(documentFolders)),
      m_open(std::move(open))
{
    if (!m_open)
        m_open = [](const std::filesystem::path &file) {
            return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdU16String(file.u16string())));
        };
    // Runs before the Help menu joins the bar, so the Help entries set their own roles below.
    // Menus added to the bar later are not covered either.
    keepActionsInTheirMenus(*window.menuBar());
    m_menu = new QMenu(QStringLiteral("&Help"), &window);
    m_shortcuts = m_menu->addAction(QStringLiteral("&Keyboard Shortcuts"));
    QObject::connect(m_shortcuts, &QAction::triggered, m_menu, [this] { showShortcuts(); });
    m_menu->addSeparator();
    for (const HelpDocument &document : helpDocuments()) {
        QAction *action = m_menu->addAction(QString::fromUtf8(document.title));
        action->setMenuRole(QAction::NoRole);
        // The action keeps its own copy of the name, as the loop's reference is gone by the time
        // it is chosen.
        const std::string fileName = document.fileName;
        QObject::connect(action, &QAction::triggered, m_menu, [this, fileName] { openDocument(fileName); });
    }
    m_menu->addSeparator();
    m_about = m_menu->addAction(QStringLiteral("&About Vantorelix Console"));
    m_about->setMenuRole(QAction::AboutRole);
    QObject::connect(m_about, &QAction::triggered, m_menu, [this] { showAbout(); });
    m_shortcuts->setMenuRole(QAction::NoRole);
    window.menuBar()->addMenu(m_menu);
}

// Reads the actions as they are now, so a shortcut changed since the last call shows its new keys.
std::vector<HelpMenu::Shortcut> HelpMenu::gatherShortcuts(const QMainWindow &window)
{
    std::vector<Shortcut> rows;
    std::set<const QAction *> seen;
    for (QAction *top : window.menuBar()->actions())
        if (top->menu()) {
            seen.insert(top);
            gatherMenu(*top->menu(), plainText(top->text()), rows, seen);
        }
    // The search is recursive and also finds actions the menus own; those in `seen` already have
    // their row or need none.
    for (QAction *action : window.findChildren<QAction *>()) {
        if (seen.contains(action) || action->menu() || action->shortcuts().isEmpty())
            continue;
        seen.insert(action);
        rows.push_back({controlName(*action), plainText(action->text()), keysText(*action)});
    }
    return rows;
}

std::vector<std::filesystem::path> HelpMenu::documentFolders()
{
    std::vector<std::filesystem::path> folders;
    const auto programFolder = toPath(QCoreApplication::applicationDirPath());
    std::error_code ec;
    // With an error code, a build folder that does not exist on this machine compares as false
    // instead of throwing, and the source folders are left out.
    if (std::filesystem::equivalent(programFolder, VANTORELIX_BINARY_DIR, ec)) {
        const std::filesystem::path source = VANTORELIX_SOURCE_DIR;
        folders.push_back(source);
        folders.push_back(source / "docs");
    }
#ifdef __APPLE__
    // In a bundle the program sits in Contents/MacOS, so this gives Contents/Resources/doc.
    folders.push_back(programFolder.parent_path() / "Resources" / "doc");
#endif
    folders.emplace_back(VANTORELIX_INSTALLED_DOCS);
    return folders;
}

void HelpMenu::showShortcuts()
{
    auto *sheet = new QDialog(&m_window);
    sheet->setObjectName(QStringLiteral("shortcutsSheet"));
    sheet->setWindowTitle(QStringLiteral("Keyboard Shortcuts"));
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    // Gathered once per opening: the table is a snapshot and does not follow later changes while
    // the sheet is up.
    const auto rows = gatherShortcuts(m_window);
    auto *table = new QTableWidget(int(rows.size()), 3, sheet);
    table->setAccessibleName(QStringLiteral("Keyboard shortcuts"));
    table->setHorizontalHeaderLabels({QStringLiteral("Where"), QStringLiteral("Command"), QStringLiteral("Keys")});
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->verticalHeader()->hide();
    table->horizontalHeader()->setStretchLastSection(true);
    for (int row = 0; row < int(rows.size()); ++row) {
        const Shortcut &shortcut = rows[std::size_t(row)];
        table->setItem(row, 0, new QTableWidgetItem(shortcut.where));
        table->setItem(row, 1, new QTableWidgetItem(shortcut.command));
        table->setItem(row, 2, new QTableWidgetItem(shortcut.keys));
    }
    table->resizeColumnsToContents();
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, sheet);
    // A Close button has the reject role, so pressing it emits rejected and not accepted.
    QObject::connect(buttons, &QDialogButtonBox::rejected, sheet, &QDialog::reject);
    auto *layout = new QVBoxLayout(sheet);
    layout->addWidget(table);
    layout->addWidget(buttons);
    sheet->resize(520, 360);
    // Returns at once, leaving the sheet open; a local dialog would be destroyed here, hence the
    // heap and deletion on close.
    sheet->open();
}

void HelpMenu::openDocument(const std::string &fileName)
{
    // The search is repeated at each choice, so the alert names the same folders that were just
    // tried.
    const auto found = findHelpDocument(fileName, m_folders);
    if (!found) {
        m_alerts.showAlert(kNotFoundTitle, helpDocumentNotFoundText(fileName, m_folders));
        return;
    }
    // Reached only with a file that was found; false from the opener means nothing took it, so the
    // alert gives its path for opening by hand.
    if (!m_open(*found))
        m_alerts.showAlert(kNotOpenedTitle,
                           "No program on this desktop opened '" + found->string() + "'. It can be read in any text editor.");
}

void HelpMenu::showAbout()
{
    auto *box = new QMessageBox(QMessageBox::Information, QStringLiteral("About Vantorelix Console"),
                                QString::fromStdString(aboutText(m_facts)), QMessageBox::Ok, &m_window);
    box->setObjectName(QStringLiteral("aboutSheet"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    // Does not wait for an answer; the box frees itself when closed, or goes with the window that
    // is its parent.
    box->open();
}

} // namespace vx
