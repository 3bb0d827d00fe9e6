#pragma once

#include <functional>

namespace vx {

// Runs a blocking job (one exchange with a server) so that the thread that
// asked keeps the order of its steps while the window stays alive: on the
// main thread the job runs on another thread while the main loop keeps
// drawing the window, but takes no user input and runs none of our timers or
// posted work (input made meanwhile is delivered after the wait, in order).
// On any other thread the job simply runs there.
class BlockingWait {
public:
    virtual ~BlockingWait() = default;

    // True where runAndWait keeps a loop turning (the main thread).
    virtual bool waitsHere() const = 0;
    // Returns once `job` has ended. Returns false without running it once the
    // program is closing.
    virtual bool runAndWait(const std::function<void()> &job) = 0;
};

} // namespace vx
