#pragma once

#include <functional>

namespace vx {

// Work that must not run on the main thread (loading a config file into the
// server, for one). Jobs run one after another, in the order given, on one
// worker thread; a job that needs the window hands that step to the main
// thread through Scheduler::runOnMainAndWait.
class BackgroundWorker {
public:
    virtual ~BackgroundWorker() = default;

    virtual void runInBackground(std::function<void()> job) = 0;
    // True on the worker's own thread.
    virtual bool isWorkerThread() const = 0;
};

} // namespace vx
