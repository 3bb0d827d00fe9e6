#pragma once

#include "platform/Scheduler.h"
#include "app/qt/ModalState.h"

#include <QObject>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>

class QTimer;

namespace vx {

// Timers and queued work on the Qt main loop. Qt keeps delivering timers
// inside the nested loop of a modal dialog; our alerts must not see timer work
// run behind them, so whatever comes due while one is open waits until it
// closes (a repeating timer that came due several times runs once).
// Timers are started and stopped on the main thread; postDelayed and
// runOnMainAndWait may be called from any thread. Posted work is a one-shot
// timer, held back in the same way.
class QtScheduler final : public Scheduler {
public:
    explicit QtScheduler(ModalState &modal);
    ~QtScheduler() override;
    QtScheduler(const QtScheduler &) = delete;
    QtScheduler &operator=(const QtScheduler &) = delete;

    TimerId startTimer(std::chrono::milliseconds interval, bool repeating, std::function<void()> callback) override;
    void stopTimer(TimerId id) override;
    bool isTimerActive(TimerId id) const override;

    TimerId postDelayed(std::chrono::milliseconds delay, std::function<void()> work) override;
    void cancelPosted(TimerId id) override;

    bool runOnMainAndWait(const std::function<void()> &work) override;
    bool isMainThread() const override;

    // The program is ending (main thread): every worker waiting in
    // runOnMainAndWait, and every later call, returns false at once.
    void shutDown();

private:
    struct Timer {
        QTimer *timer = nullptr;
        std::function<void()> callback;
        bool deferred = false; // came due while an alert was open
    };
    // One worker's request in runOnMainAndWait; guarded by m_callLock.
    struct MainCall {
        const std::function<void()> *work = nullptr;
        bool done = false;
        bool abandoned = false;
    };

    void timerFired(TimerId id);
    void runTimer(std::map<TimerId, Timer>::iterator it);
    TimerId addTimer(TimerId id, std::chrono::milliseconds interval, bool repeating, std::function<void()> callback);
    void runMainCall(const std::shared_ptr<MainCall> &call);
    void runDeferred();
    void scheduleDeferredRun();
    void discard(Timer &timer);

    ModalState &m_modal;
    ModalState::ListenerId m_listener = 0;
    QObject m_context; // lives on the main thread; timers and queued work hang off it
    std::map<TimerId, Timer> m_timers;
    std::deque<TimerId> m_deferred; // timers that came due behind an alert
    std::atomic<TimerId> m_lastId{kNoTimer};
    bool m_runPosted = false;

    std::mutex m_callLock;
    std::condition_variable m_callDone;
    bool m_shuttingDown = false;
    std::set<TimerId> m_postsOnTheirWay; // posted from a worker, not yet a timer
    std::set<TimerId> m_cancelledOnTheirWay;
};

} // namespace vx
