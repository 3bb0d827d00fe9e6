#pragma once

#include "platform/BlockingWait.h"
#include "app/qt/ModalState.h"

namespace vx {

// The main thread waits in a local event loop; our timers and posted work are
// held back through the modal state, as behind an alert, and input is kept
// and delivered after the wait, except what reached a widget that was off. The busy cursor shows meanwhile. When the program
// is asked to quit during a wait, the wait still ends only once the job has
// returned, and later waits refuse to start.
class QtBlockingWait final : public BlockingWait {
public:
    explicit QtBlockingWait(ModalState &modal) : m_modal(modal) {}

    bool waitsHere() const override;
    bool runAndWait(const std::function<void()> &job) override;

    bool isClosing() const { return m_closing; }

private:
    ModalState &m_modal;
    bool m_closing = false;
};

} // namespace vx
