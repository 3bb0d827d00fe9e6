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
    shutDown();
    // The timers go with m_context, their parent.
    m_modal.removeClosedListener(m_listener);
}

TimerId QtScheduler::startTimer(std::chrono::milliseconds interval, bool repeating, std::function<void()> callback)
{
    return addTimer(++m_lastId, interval, repeating, std::move(callback));
}

TimerId QtScheduler::addTimer(TimerId id, std::chrono::milliseconds interval, bool repeating,
                              std::function<void()> callback)
{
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

TimerId QtScheduler::postDelayed(std::chrono::milliseconds delay, std::function<void()> work)
{
    const TimerId id = ++m_lastId;
    if (isMainThread())
        return addTimer(id, delay, false, std::move(work));
    {
        std::lock_guard lock(m_callLock);
        m_postsOnTheirWay.insert(id);
    }
    QMetaObject::invokeMethod(
        &m_context,
        [this, id, delay, work = std::move(work)]() mutable {
            {
                std::lock_guard lock(m_callLock);
                m_postsOnTheirWay.erase(id);
                if (m_cancelledOnTheirWay.erase(id) != 0)
                    return;
            }
            addTimer(id, delay, false, std::move(work));
        },
        Qt::QueuedConnection);
    return id;
}

void QtScheduler::cancelPosted(TimerId id)
{
    {
        std::lock_guard lock(m_callLock);
        if (m_postsOnTheirWay.count(id) != 0) {
            m_cancelledOnTheirWay.insert(id);
            return;
        }
    }
    // A deferred run finds the timer gone and skips it.
    stopTimer(id);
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
        const TimerId next = m_deferred.front();
        m_deferred.pop_front();
        auto it = m_timers.find(next);
        if (it != m_timers.end() && it->second.deferred) // else stopped meanwhile, or already run
            runTimer(it);
    }
}

// The handed-over step runs as soon as the main loop sees it, also inside an
// alert or a wait: the worker may hold its server's queue while it waits, and
// the main thread's own exchange may be waiting for that queue.
bool QtScheduler::runOnMainAndWait(const std::function<void()> &work)
{
    if (isMainThread()) {
        work();
        return true;
    }
    auto call = std::make_shared<MainCall>();
    call->work = &work;
    {
        std::lock_guard lock(m_callLock);
        if (m_shuttingDown)
            return false;
    }
    QMetaObject::invokeMethod(&m_context, [this, call] { runMainCall(call); }, Qt::QueuedConnection);
    std::unique_lock lock(m_callLock);
    m_callDone.wait(lock, [&] { return call->done || m_shuttingDown; });
    if (call->done)
        return true;
    // `work` is gone once we return: the queued call must not touch it.
    call->abandoned = true;
    return false;
}

void QtScheduler::runMainCall(const std::shared_ptr<MainCall> &call)
{
    {
        // Shutting down is decided on this thread, so it cannot begin while
        // the work runs; an abandoned call's worker has returned.
        std::lock_guard lock(m_callLock);
        if (call->abandoned || m_shuttingDown)
            return;
    }
    (*call->work)();
    {
        std::lock_guard lock(m_callLock);
        call->done = true;
    }
    m_callDone.notify_all();
}

void QtScheduler::shutDown()
{
    {
        std::lock_guard lock(m_callLock);
        m_shuttingDown = true;
    }
    m_callDone.notify_all();
}

bool QtScheduler::isMainThread() const { return QThread::currentThread() == m_context.thread(); }

} // namespace vx
