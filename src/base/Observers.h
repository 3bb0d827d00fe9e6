#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <utility>

namespace vx {

// A change notice comes twice: before the data changes and after it.
enum class ChangePhase { AboutToChange, Changed };

using SubscriptionId = std::uint64_t;

// Plain observer calls: views subscribe a callback and drop it when they go.
template <typename... Args>
class Observers final {
public:
    using Callback = std::function<void(Args...)>;

    SubscriptionId subscribe(Callback callback)
    {
        const SubscriptionId id = ++m_lastId;
        m_callbacks.emplace(id, std::move(callback));
        return id;
    }

    void unsubscribe(SubscriptionId id) { m_callbacks.erase(id); }

    void notify(Args... args) const
    {
        // A copy, so that a callback may unsubscribe itself.
        const auto callbacks = m_callbacks;
        for (const auto &[id, callback] : callbacks)
            callback(args...);
    }

private:
    SubscriptionId m_lastId = 0;
    std::map<SubscriptionId, Callback> m_callbacks;
};

} // namespace vx
