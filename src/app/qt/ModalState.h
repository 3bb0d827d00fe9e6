#pragma once

#include <cstdint>
#include <functional>
#include <map>

namespace vx {

// Whether one of our modal alerts (or a wait for an exchange, which holds our
// work back in the same way) is open. The alerts and waits mark it; the
// scheduler reads it to hold timer callbacks back, and hears when the last
// one closes. Main thread only.
class ModalState final {
public:
    using ListenerId = std::uint64_t;

    bool isAlertOpen() const { return m_openAlerts > 0; }

    void alertOpened();
    // Tells every listener once the last open alert has closed.
    void alertClosed();

    ListenerId addClosedListener(std::function<void()> listener);
    void removeClosedListener(ListenerId id);

    // Marks an alert open for the lifetime of the guard.
    class Guard final {
    public:
        explicit Guard(ModalState &state) : m_state(state) { m_state.alertOpened(); }
        ~Guard() { m_state.alertClosed(); }
        Guard(const Guard &) = delete;
        Guard &operator=(const Guard &) = delete;

    private:
        ModalState &m_state;
    };

private:
    int m_openAlerts = 0;
    ListenerId m_lastListener = 0;
    std::map<ListenerId, std::function<void()>> m_listeners;
};

} // namespace vx
