#pragma once

#include "connection/CatalogDvars.h"
#include "connection/ConnectionParticipant.h"

#include <functional>

namespace vx {

class CoDGametype;
class CoDSettings;

// The catalogs' part in the handshake once the server's kind is known: they
// load, their dvars are checked against the server, and the playlist
// controls follow.
class CatalogConnectHooks final : public ConnectionParticipant {
public:
    CatalogConnectHooks(CoDGametype &gametypes, CoDSettings &settings,
                        std::function<void()> updatePlaylistControls = {});

    // Every dvar the handshake should check: the groups' settings once each,
    // each gametype's own list once each; settings without a dvar are left out.
    CatalogDvars loadCatalogsAndListDvars(bool ranked);
    void updatePlaylistControls();

    bool duringHandshake(Handshake &handshake) override;

private:
    CoDGametype &m_gametypes;
    CoDSettings &m_settings;
    std::function<void()> m_updatePlaylistControls;
};

} // namespace vx
