/*
 * Counts open alerts and calls the registered listeners, in order of registration, once the count
 * is back at zero.
 */
#include "app/qt/ModalState.h"

#include <vector>

namespace vx {

void ModalState::alertOpened() { ++m_openAlerts; }

void ModalState::alertClosed()
{
    if (m_openAlerts > 0)
        --m_openAlerts;
    // With two alerts nested, the first close leaves 1 and returns here; the second reaches 0 and
    // notifies.
    if (m_openAlerts > 0)
        return;
    // A listener may add or remove listeners; call a copy.
    std::vector<std::function<void()>> listeners;
    for (const auto &[id, listener] : m_listeners)
        listeners.push_back(listener);
    for (const auto &listener : listeners)
        listener();
}

ModalState::ListenerId ModalState::addClosedListener(std::function<void()> listener)
{
    const ListenerId id = ++m_lastListener;
    m_listeners.emplace(id, std::move(listener));
    return id;
}

void ModalState::removeClosedListener(ListenerId id) { m_listeners.erase(id); }

} // namespace vx
