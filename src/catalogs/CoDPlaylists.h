#pragma once

#include "base/Observers.h"
#include "catalogs/PlaylistGametypeInst.h"
#include "catalogs/PlaylistInst.h"

#include <vector>

namespace vx {

class CatalogData;

// The playlists the server knows by number, with the names and descriptions
// of the shipped playlists file, and the gametypes that file defines.
class CoDPlaylists final {
public:
    explicit CoDPlaylists(CatalogData &data);

    // Reads the playlists file from the resources. False when it cannot be
    // read (an alert was shown); both lists are then empty.
    bool loadPlaylists();

    // In file order.
    const std::vector<PlaylistInst> &playlistList() const { return m_playlistList; }
    const std::vector<PlaylistGametypeInst> &gametypeList() const { return m_gametypeList; }

    // After both lists were rebuilt by a load.
    Observers<> &listsChanged() { return m_listsChanged; }

private:
    CatalogData &m_data;
    std::vector<PlaylistInst> m_playlistList;
    std::vector<PlaylistGametypeInst> m_gametypeList;
    Observers<> m_listsChanged;
};

} // namespace vx
