/*
 * Each notice takes one of two routes: the system tray, or a D-Bus call to the notification
 * service when the tray cannot take it. True means that the notice was handed over, not that
 * anyone saw it. The tray icon, once made, is kept for later notices. What the service replies
 * reaches the code only afterwards, through a shared flag that sendToService reads before its next
 * call.
 */
#include "app/qt/QtDesktopNotifier.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QVariantMap>

namespace vx {

namespace {

constexpr int kTrayMilliseconds = 10000;
// The service's own choice of how long a notice stays.
constexpr int kServiceDefaultTimeout = -1;

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");

} // namespace

QtDesktopNotifier::QtDesktopNotifier(QIcon icon) : m_icon(std::move(icon)) {}

// Defined here because the header only forward-declares QSystemTrayIcon, and the unique_ptr needs
// the full type to delete it.
QtDesktopNotifier::~QtDesktopNotifier() = default;

bool QtDesktopNotifier::notify(const std::string &title, const std::string &text)
{
    const QString shownTitle = QString::fromStdString(title);
    const QString shownText = QString::fromStdString(text);
    // The order matters: || stops at the first route that takes the notice, so it is not shown
    // twice.
    return showInTray(shownTitle, shownText) || sendToService(shownTitle, shownText);
}

bool QtDesktopNotifier::showInTray(const QString &title, const QString &text)
{
    // Asked for each notice, so a tray that comes or goes while the program runs changes the route
    // of the next one.
    if (!QSystemTrayIcon::isSystemTrayAvailable() || !QSystemTrayIcon::supportsMessages())
        return false;
    if (!m_tray) {
        QIcon icon = m_icon;
        if (icon.isNull())
            icon = QApplication::windowIcon();
        if (icon.isNull())
            icon = QApplication::style()->standardIcon(QStyle::SP_MessageBoxInformation);
        m_tray = std::make_unique<QSystemTrayIcon>(icon);
        m_tray->setToolTip(QString::fromLatin1(kApplicationName));
        m_tray->show();
    }
    m_tray->showMessage(title, text, QSystemTrayIcon::Warning, kTrayMilliseconds);
    return true;
}

bool QtDesktopNotifier::sendToService(const QString &title, const QString &text)
{
    if (*m_serviceMissing)
        return false;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("Notify"));
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), QString::fromLatin1(kDesktopEntry));
    // Order and types follow the service's Notify signature, hence the unsigned 0u: as the id to
    // replace, zero asks for a new notice. The empty list offers no action buttons.
    call << QString::fromLatin1(kApplicationName) << 0u << QString::fromLatin1(kDesktopEntry) << title << text
         << QStringList() << hints << kServiceDefaultTimeout;
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call));
    // The lambda holds the flag and not `this`, so a late reply does not touch a destroyed
    // notifier.
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished,
                     [missing = m_serviceMissing](QDBusPendingCallWatcher *finished) {
                         const QDBusPendingReply<unsigned> reply = *finished;
                         // A desktop without the service says so at once;
                         // the next notices then say false themselves.
                         if (reply.isError() && reply.error().type() == QDBusError::ServiceUnknown)
                             *missing = true;
                         finished->deleteLater();
                     });
    return true;
}

} // namespace vx
