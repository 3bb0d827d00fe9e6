/*
 * Keeps the tabs in step with the server by recomputing the fitting set at each announced change
 * of kind.
 */
#include "connection/TabSetFollower.h"

#include "connection/CoDServer.h"
#include "connection/ConnectionViews.h"

namespace vx {

TabSetFollower::TabSetFollower(CoDServer &server, TabView &tabs)
    : m_server(server), m_tabs(tabs), m_subscription(server.kindChanges().subscribe([this] { apply(); }))
{
}

// The callback holds this object's address, so it must be withdrawn before the object goes.
TabSetFollower::~TabSetFollower() { m_server.kindChanges().unsubscribe(m_subscription); }

void TabSetFollower::apply()
{
    const std::vector<MainTab> fitting = tabSetFor(m_server.isRanked(), m_server.playlistsActive());
    if (m_tabs.tabs() != fitting)
        m_tabs.setTabs(fitting);
}

} // namespace vx
