#pragma once

#include "base/Observers.h"

namespace vx {

class CoDServer;
class TabView;

// Shows the tab set that fits the connected server whenever the connection
// announces a change of kind; a view already showing it is left alone.
class TabSetFollower final {
public:
    TabSetFollower(CoDServer &server, TabView &tabs);
    ~TabSetFollower();
    TabSetFollower(const TabSetFollower &) = delete;
    TabSetFollower &operator=(const TabSetFollower &) = delete;

private:
    void apply();

    CoDServer &m_server;
    TabView &m_tabs;
    SubscriptionId m_subscription;
};

} // namespace vx
