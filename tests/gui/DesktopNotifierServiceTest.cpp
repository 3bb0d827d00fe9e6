// The desktop notifier against a notification service on a session bus of
// its own (a private dbus-daemon): the notice reaches the service with its
// title and text, in the call the freedesktop service takes.
#include "app/qt/QtDesktopNotifier.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTest>
#include <QVariantMap>

using namespace vx;

namespace {

// Stands in for the desktop's service. The class info sets the interface name under which Qt
// exports the slots; without it the name would be derived from the class, and a call to the
// freedesktop interface would not match.
class FakeNotificationService final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    QStringList notices;
    QString application;
    QString desktopEntry;

public slots:
    // The parameter types give the D-Bus signature susssasa{sv}i that Notify calls carry. Only
    // slots marked scriptable are exported here, since the object is registered with
    // ExportScriptableSlots.
    Q_SCRIPTABLE uint Notify(const QString &appName, uint, const QString &, const QString &summary,
                             const QString &body, const QStringList &, const QVariantMap &hints, int)
    {
        application = appName;
        desktopEntry = hints.value(QStringLiteral("desktop-entry")).toString();
        notices << summary + QStringLiteral(": ") + body;
        // The id is the count after appending, so the first notice gets 1, the second 2, and none
        // gets 0.
        return uint(notices.size());
    }
};

} // namespace

class DesktopNotifierServiceTest final : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty())
            QSKIP("no dbus-daemon on this machine");
        // Without forking, the daemon stays this process's child, so the kill at the end reaches
        // it. The printed address is the line read below.
        m_daemon.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address")});
        QVERIFY(m_daemon.waitForReadyRead(10000));
        const QByteArray address = m_daemon.readLine().trimmed();
        QVERIFY(!address.isEmpty());
        // Read by the first use of the session bus, which is the notifier's.
        qputenv("DBUS_SESSION_BUS_ADDRESS", address);
        // A named connection of its own keeps the service a separate client from the notifier,
        // which uses the shared session bus.
        m_serviceBus = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(QString::fromUtf8(address), QStringLiteral("fake-service")));
        QVERIFY(m_serviceBus->isConnected());
    }
    void cleanupTestCase()
    {
        // Null when initTestCase skipped or failed before connecting; cleanup runs even then.
        if (m_serviceBus)
            QDBusConnection::disconnectFromBus(QStringLiteral("fake-service"));
        m_serviceBus.reset();
        m_daemon.kill();
        m_daemon.waitForFinished();
    }

    // Before the service runs, the bus answers that there is none: the
    // notices that follow say false without asking again.
    void aBusWithoutTheServiceIsAskedOnce()
    {
        QtDesktopNotifier notifier;
        QVERIFY(notifier.notify("EU TDM #2", "EU TDM #2 is not answering since 03:12"));
        // The first notice was accepted before the bus had answered. Each retry runs the event
        // loop, so the answer can arrive and turn the result false.
        QTRY_VERIFY(!notifier.notify("EU TDM #2", "still gone"));
    }

    void theNoticeReachesTheService()
    {
        FakeNotificationService service;
        // The object is exported before the name is claimed, so whoever finds the name also finds
        // the object behind it.
        QVERIFY(m_serviceBus->registerObject(QStringLiteral("/org/freedesktop/Notifications"), &service,
                                             QDBusConnection::ExportScriptableSlots));
        QVERIFY(m_serviceBus->registerService(QStringLiteral("org.freedesktop.Notifications")));

        QtDesktopNotifier notifier;
        QVERIFY(notifier.notify("EU TDM #2", "EU TDM #2 is not answering since 03:12"));
        QVERIFY(notifier.notify("EU TDM #2", "EU TDM #2 is back after 12 minutes"));
        // The calls arrive through the event loop, so the comparison is retried until both notices
        // are there, in the order sent.
        QTRY_COMPARE(service.notices, (QStringList{QStringLiteral("EU TDM #2: EU TDM #2 is not answering since 03:12"),
                                                   QStringLiteral("EU TDM #2: EU TDM #2 is back after 12 minutes")}));
        QCOMPARE(service.application, QStringLiteral("Vantorelix Console"));
        QCOMPARE(service.desktopEntry, QStringLiteral("org.vantorelix.Console"));
        m_serviceBus->unregisterService(QStringLiteral("org.freedesktop.Notifications"));
        m_serviceBus->unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
    }

private:
    QProcess m_daemon;
    std::unique_ptr<QDBusConnection> m_serviceBus;
};

QTEST_MAIN(DesktopNotifierServiceTest)
#include "DesktopNotifierServiceTest.moc"
