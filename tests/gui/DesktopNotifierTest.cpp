// The desktop notifier where the desktop offers neither a tray nor a
// notification service (the offscreen platform, a session bus that is not
// there): every notice says false, and nothing breaks.
#include "app/qt/QtDesktopNotifier.h"

#include <QSystemTrayIcon>
#include <QTest>

using namespace vx;

class DesktopNotifierTest final : public QObject {
    Q_OBJECT
private slots:
    void withoutTrayOrServiceEveryNoticeSaysFalse()
    {
        QVERIFY(!QSystemTrayIcon::isSystemTrayAvailable());
        QtDesktopNotifier notifier;
        QVERIFY(!notifier.notify("EU TDM #2", "EU TDM #2 is not answering since 03:12"));
        QVERIFY(!notifier.notify("EU TDM #2", "EU TDM #2 is back after 12 minutes"));
        QTest::qWait(50); // no answer left on its way to a notifier that went
    }
};

QTEST_MAIN(DesktopNotifierTest)
#include "DesktopNotifierTest.moc"
