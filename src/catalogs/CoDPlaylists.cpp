#include "catalogs/CoDPlaylists.h"

#include "catalogs/CatalogData.h"

namespace vx {

CoDPlaylists::CoDPlaylists(CatalogData &data) : m_data(data) {}

bool CoDPlaylists::loadPlaylists()
{
    const auto data = m_data.playlists();
    m_playlistList = data ? data->playlists : std::vector<PlaylistInst>{};
    m_gametypeList = data ? data->gametypes : std::vector<PlaylistGametypeInst>{};
    m_listsChanged.notify();
    return data != nullptr;
}

} // namespace vx
