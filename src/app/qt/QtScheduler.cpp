#include "app/qt/QtScheduler.h"

#include <QMetaObject>
#include <QThread>
#include <QTimer>

namespace vx {

QtScheduler::QtScheduler(ModalState &modal) : m_modal(modal)
{
    m_listener = m_modal.addClosedListener([this] { scheduleDeferredRun(); });
}

QtScheduler::~QtScheduler()
{
    // The timers go with m_context, their parent.
    m_modal.removeClosedListener(m_listener);
}

TimerId QtScheduler::startTimer(std::chrono::milliseconds interval, bool repeating, std::function<void()> callback)
{
    const TimerId id = ++m_lastId;
    auto *timer = new QTimer(&m_context);
    timer->setSingleShot(!repeating);
    timer->setInterval(interval);
    timer->setTimerType(Qt::CoarseTimer);
    QObject::connect(timer, &QTimer::timeout, &m_context, [this, id] { timerFired(id); });
    m_timers.emplace(id, Timer{timer, std::move(callback), false});
    timer->start();
    return id;
}

void QtScheduler::stopTimer(TimerId id)
{
    auto it = m_timers.find(id);
    if (it == m_timers.end())
        return;
    discard(it->second);
    m_timers.erase(it);
}

bool QtScheduler::isTimerActive(TimerId id) const { return m_timers.count(id) != 0; }

// The timer may be stopped from its own callback, inside its timeout signal.
void QtScheduler::discard(Timer &timer)
{
    timer.timer->stop();
    timer.timer->deleteLater();
}

void QtScheduler::timerFired(TimerId id)
{
    auto it = m_timers.find(id);
    if (it == m_timers.end())
        return;
    if (m_modal.isAlertOpen()) {
        if (!it->second.deferred) {
            it->second.deferred = true;
            m_deferred.emplace_back(id);
        }
        return;
    }
    // Due again before the held-back run came round: this run stands for both.
    runTimer(it);
}

void QtScheduler::runTimer(std::map<TimerId, Timer>::iterator it)
{
    it->second.deferred = false;
    auto callback = it->second.callback;
    if (it->second.timer->isSingleShot()) {
        discard(it->second);
        m_timers.erase(it);
    }
    callback();
}

void QtScheduler::postDelayed(std::chrono::milliseconds delay, std::function<void()> work)
{
    if (!isMainThread()) {
        QMetaObject::invokeMethod(
            &m_context, [this, delay, work = std::move(work)]() mutable { postDelayed(delay, std::move(work)); },
            Qt::QueuedConnection);
        return;
    }
    QTimer::singleShot(delay, &m_context, [this, work = std::move(work)]() mutable { postedWorkDue(std::move(work)); });
}

void QtScheduler::postedWorkDue(std::function<void()> work)
{
    if (m_modal.isAlertOpen()) {
        m_deferred.emplace_back(std::move(work));
        return;
    }
    work();
}

void QtScheduler::scheduleDeferredRun()
{
    if (m_deferred.empty() || m_runPosted)
        return;
    // Run from the event loop, not from inside the code that closed the alert.
    m_runPosted = true;
    QMetaObject::invokeMethod(&m_context, [this] { runDeferred(); }, Qt::QueuedConnection);
}

void QtScheduler::runDeferred()
{
    m_runPosted = false;
    while (!m_deferred.empty() && !m_modal.isAlertOpen()) {
        Deferred next = std::move(m_deferred.front());
        m_deferred.pop_front();
        if (auto *work = std::get_if<std::function<void()>>(&next)) {
            (*work)();
            continue;
        }
        auto it = m_timers.find(std::get<TimerId>(next));
        if (it != m_timers.end() && it->second.deferred) // else stopped meanwhile, or already run
            runTimer(it);
    }
}

void QtScheduler::runOnMainAndWait(const std::function<void()> &work)
{
    if (isMainThread()) {
        work();
        return;
    }
    QMetaObject::invokeMethod(&m_context, [&work] { work(); }, Qt::BlockingQueuedConnection);
}

bool QtScheduler::isMainThread() const { return QThread::currentThread() == m_context.thread(); }

} // namespace vx
