#include "app/qt/ModalState.h"
#include "app/qt/QtAlerts.h"
#include "app/qt/QtBackgroundWorker.h"
#include "app/qt/QtBlockingWait.h"
#include "app/qt/QtKeychainVault.h"
#include "app/qt/QtPaths.h"
#include "app/qt/QtPreferences.h"
#include "app/qt/QtScheduler.h"
#include "app/window/BusyCursorAlerts.h"
#include "app/window/ConsoleProgram.h"
#include "app/qt/QtDesktopNotifier.h"
#include "app/window/MainWindow.h"
#include "servers/view/ConnectionAreaWidget.h"
#include "base/VersionText.h"
#include "platform/ProcessSafety.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Read once and removed, so that a password handed in this way reaches no
// program started later (the web browser, for one).
std::string takeEnvironment(const char *name)
{
    const char *value = std::getenv(name);
    std::string text = value ? value : "";
    ::unsetenv(name);
    return text;
}

} // namespace

int main(int argc, char *argv[])
{
    // Answered before any window system is needed.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::puts(vx::versionText("vantorelix-console").c_str());
            return 0;
        }
    }
    // Before any password reaches memory.
    vx::protectProcess();
    QApplication app(argc, argv);
    QApplication::setApplicationVersion(QString::fromLatin1(vx::kVersion));
    QApplication::setOrganizationName(QStringLiteral("Vantorelix"));
    QApplication::setApplicationName(QStringLiteral("Vantorelix Console"));

    // The environment may fill the connection fields (scripts/run.sh does);
    // the program takes no options.
    const std::string host = takeEnvironment("VANTORELIX_PREFILL_HOST");
    const std::string port = takeEnvironment("VANTORELIX_PREFILL_PORT");
    const std::string password = takeEnvironment("VANTORELIX_PREFILL_PASSWORD");

    vx::ModalState modal;
    vx::QtAlerts qtAlerts(modal);
    vx::BusyCursorAlerts alerts(qtAlerts);
    vx::QtScheduler scheduler(modal);
    // From here on no worker may wait for the main loop.
    QObject::connect(&app, &QCoreApplication::aboutToQuit, [&scheduler] { scheduler.shutDown(); });
    vx::QtPreferences preferences;
    vx::QtPaths paths;
    // Before the window loads: the saved servers' pass phrase is one of them.
    vx::ConsoleProgram::registerPreferenceDefaults(preferences);

    // Exchanges run off the main thread while the window keeps drawing.
    vx::QtBlockingWait wait(modal);
    // Config files load on it; it goes after the program, whose jobs end
    // first since the scheduler has shut down by then.
    vx::QtBackgroundWorker worker;
    // The saved servers' passwords in the system keyring; it outlives the program.
    vx::QtKeychainVault vault(QApplication::applicationName());
    // The overview's notices on the desktop: the tray, or the notification service.
    vx::QtDesktopNotifier notifier;
    vx::ConsoleProgram program(alerts, scheduler, preferences, paths, &wait, &worker, &vault, &notifier);
    // Alerts sit on the window the administrator works in.
    program.followCurrentWindow([&qtAlerts](QWidget *window) { qtAlerts.setParentWindow(window); });
    if (!host.empty() || !port.empty() || !password.empty())
        program.connectionArea().prefill(host, port, password);
    program.window().show();
    return app.exec();
}
