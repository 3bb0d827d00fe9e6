#pragma once

#include "app/window/HelpTexts.h"

#include <QString>

#include <filesystem>
#include <functional>
#include <vector>

class QAction;
class QMainWindow;
class QMenu;

namespace vx {

class Alerts;

// The window's Help menu, the last in the menu bar: Keyboard Shortcuts (a
// sheet listing every shortcut the window's actions carry, read from them
// when it opens), the documents as installed, and About.
class HelpMenu final {
public:
    static constexpr const char *kNotFoundTitle = "Document Not Found";
    static constexpr const char *kNotOpenedTitle = "Document Could Not Be Opened";
    // Opens a document in the desktop's viewer; false when none took it.
    using Opener = std::function<bool(const std::filesystem::path &)>;

    // Without an opener the desktop's own opens the documents.
    HelpMenu(QMainWindow &window, Alerts &alerts, AboutFacts facts, std::vector<std::filesystem::path> documentFolders,
             Opener open = {});

    struct Shortcut {
        QString where;   // "Server", or the control that has it
        QString command; // "Quit"
        QString keys;    // in the platform's own notation
    };
    // The menus' in their order, then those of the window's controls.
    static std::vector<Shortcut> gatherShortcuts(const QMainWindow &window);

    // Where the documents are looked for: the source tree's when the program
    // runs from its build folder, the bundle's on macOS, the installed folder.
    static std::vector<std::filesystem::path> documentFolders();

    QMenu *menu() const { return m_menu; }
    QAction *shortcutsAction() const { return m_shortcuts; }
    QAction *aboutAction() const { return m_about; }

    void showShortcuts();
    void openDocument(const std::string &fileName);
    void showAbout();

private:
    QMainWindow &m_window;
    Alerts &m_alerts;
    AboutFacts m_facts;
    std::vector<std::filesystem::path> m_folders;
    Opener m_open;
    QMenu *m_menu = nullptr;
    QAction *m_shortcuts = nullptr;
    QAction *m_about = nullptr;
};

} // namespace vx
