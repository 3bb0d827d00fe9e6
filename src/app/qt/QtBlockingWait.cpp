#include "app/qt/QtBlockingWait.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QEventLoop>
#include <QPointer>
#include <QThread>
#include <QWidget>

#include <atomic>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

namespace vx {

namespace {

bool isUserInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
        return true;
    default:
        return false;
    }
}

// Input made during a wait is kept here and posted again, in order, after
// it. The window system's input is let through to the window, which finds the
// widget it is for, and held there: what a widget that is off at that moment
// receives is dropped, as it would have been without a wait, so that a second
// press of a button that a command turned off does not run the command again
// once it is back on.
class InputHold final : public QObject {
public:
    InputHold() { qApp->installEventFilter(this); }
    ~InputHold() override
    {
        qApp->removeEventFilter(this);
        for (auto &[receiver, event] : m_held)
            if (receiver)
                QCoreApplication::postEvent(receiver, event.release());
    }
    InputHold(const InputHold &) = delete;
    InputHold &operator=(const InputHold &) = delete;

protected:
    bool eventFilter(QObject *receiver, QEvent *event) override
    {
        if (!isUserInput(event->type()) || receiver->isWindowType())
            return false;
        if (const auto *widget = qobject_cast<QWidget *>(receiver); widget && !widget->isEnabled())
            return true;
        if (const auto *action = qobject_cast<QAction *>(receiver); action && !action->isEnabled())
            return true;
        m_held.emplace_back(receiver, std::unique_ptr<QEvent>(event->clone()));
        return true;
    }

private:
    std::vector<std::pair<QPointer<QObject>, std::unique_ptr<QEvent>>> m_held;
};

} // namespace

bool QtBlockingWait::waitsHere() const { return QThread::currentThread() == QCoreApplication::instance()->thread(); }

bool QtBlockingWait::runAndWait(const std::function<void()> &job)
{
    if (!waitsHere()) {
        job();
        return true;
    }
    if (m_closing)
        return false;

    const ModalState::Guard holdOurWork(m_modal);
    QApplication::setOverrideCursor(Qt::BusyCursor);
    QEventLoop loop;
    std::atomic<bool> done{false};
    {
        const InputHold holdInput;
        std::thread runner([&] {
            job();
            done = true;
            QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
        });
        while (!done) {
            // Input is let in, for the hold to sort.
            loop.exec();
            if (!done) {
                // Asked to quit: every loop is told to end. The job still
                // owns what it was handed, so wait for it here.
                m_closing = true;
                break;
            }
        }
        runner.join();
    }
    QApplication::restoreOverrideCursor();
    return true;
}

} // namespace vx
