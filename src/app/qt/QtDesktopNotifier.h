#pragma once

#include "platform/DesktopNotifier.h"

#include <QIcon>

#include <memory>

class QSystemTrayIcon;

namespace vx {

// The desktop's own notices: the system tray's balloon where a tray is
// available, else the freedesktop notification service on the session bus,
// else none (notify says false). Main thread; it never waits for the
// service: the call goes out and its answer comes back later, and a bus
// that answered that no such service runs is not asked again.
class QtDesktopNotifier final : public DesktopNotifier {
public:
    // `icon` shows in the tray; the application's icon when it is null.
    explicit QtDesktopNotifier(QIcon icon = {});
    ~QtDesktopNotifier() override;
    QtDesktopNotifier(const QtDesktopNotifier &) = delete;
    QtDesktopNotifier &operator=(const QtDesktopNotifier &) = delete;

    bool notify(const std::string &title, const std::string &text) override;

    static constexpr const char *kApplicationName = "Vantorelix Console";
    // The desktop entry's name, which the service takes for the icon.
    static constexpr const char *kDesktopEntry = "org.vantorelix.Console";

private:
    bool showInTray(const QString &title, const QString &text);
    bool sendToService(const QString &title, const QString &text);

    QIcon m_icon;
    std::unique_ptr<QSystemTrayIcon> m_tray; // made for the first notice
    // Shared with the answers still on their way, which may come after we go.
    std::shared_ptr<bool> m_serviceMissing = std::make_shared<bool>(false);
};

} // namespace vx
