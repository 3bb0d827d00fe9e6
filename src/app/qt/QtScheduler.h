#pragma once

#include "platform/Scheduler.h"
#include "app/qt/ModalState.h"

#include <QObject>

#include <deque>
#include <map>
#include <variant>

class QTimer;

namespace vx {

// Timers and queued work on the Qt main loop. Qt keeps delivering timers
// inside the nested loop of a modal dialog; our alerts must not see timer work
// run behind them, so whatever comes due while one is open waits until it
// closes (a repeating timer that came due several times runs once).
// Timers are started and stopped on the main thread; postDelayed and
// runOnMainAndWait may be called from any thread.
class QtScheduler final : public Scheduler {
public:
    explicit QtScheduler(ModalState &modal);
    ~QtScheduler() override;
    QtScheduler(const QtScheduler &) = delete;
    QtScheduler &operator=(const QtScheduler &) = delete;

    TimerId startTimer(std::chrono::milliseconds interval, bool repeating, std::function<void()> callback) override;
    void stopTimer(TimerId id) override;
    bool isTimerActive(TimerId id) const override;

    void postDelayed(std::chrono::milliseconds delay, std::function<void()> work) override;

    void runOnMainAndWait(const std::function<void()> &work) override;
    bool isMainThread() const override;

private:
    struct Timer {
        QTimer *timer = nullptr;
        std::function<void()> callback;
        bool deferred = false; // came due while an alert was open
    };
    using Deferred = std::variant<TimerId, std::function<void()>>;

    void timerFired(TimerId id);
    void runTimer(std::map<TimerId, Timer>::iterator it);
    void postedWorkDue(std::function<void()> work);
    void runDeferred();
    void scheduleDeferredRun();
    void discard(Timer &timer);

    ModalState &m_modal;
    ModalState::ListenerId m_listener = 0;
    QObject m_context; // lives on the main thread; timers and queued work hang off it
    std::map<TimerId, Timer> m_timers;
    std::deque<Deferred> m_deferred;
    TimerId m_lastId = kNoTimer;
    bool m_runPosted = false;
};

} // namespace vx
