#pragma once

#include "connection/CoDServer.h"

#include <functional>

namespace vx {

class CoDGametype;
class CoDSettings;

// The handshake's calls into the catalogs once the server's kind is known.
class CatalogConnectHooks final : public ConnectHooks {
public:
    CatalogConnectHooks(CoDGametype &gametypes, CoDSettings &settings,
                        std::function<void()> updatePlaylistControls = {});

    // Every dvar the handshake should check: the groups' settings once each,
    // each gametype's own list once each; settings without a dvar are left out.
    CatalogDvars loadCatalogsAndListDvars(bool ranked) override;
    void updatePlaylistControls() override;

private:
    CoDGametype &m_gametypes;
    CoDSettings &m_settings;
    std::function<void()> m_updatePlaylistControls;
};

} // namespace vx
