/*
 * Copies the parsed playlists and gametypes out of the catalog data into two lists of its own,
 * then notifies observers before any alert goes up.
 */
#include "catalogs/CoDPlaylists.h"

#include "base/TextUtils.h"
#include "catalogs/CatalogData.h"
#include "platform/Alerts.h"

namespace vx {

CoDPlaylists::CoDPlaylists(CatalogData &data) : m_data(data) {}

bool CoDPlaylists::loadPlaylists()
{
    std::string error;
    const auto data = m_data.playlists(error);
    // Both lists are assigned before the notification, so observers never see new playlists beside
    // old gametypes.
    m_playlistList = data ? data->playlists : std::vector<PlaylistInst>{};
    m_gametypeList = data ? data->gametypes : std::vector<PlaylistGametypeInst>{};
    m_listsChanged.notify();
    if (!data) // the lists are empty when the alert shows
        m_data.alerts().showAlert(
            data_files::kUnreadableTitle,
            formatText("The file '%@' could not be read: %@.", data_files::kPlaylistsName, error));
    return data != nullptr;
}

} // namespace vx
