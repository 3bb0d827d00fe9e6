#include "catalogs/CoDPlaylists.h"

#include "platform/Alerts.h"
#include "platform/Paths.h"
#include "platform/ReadFile.h"
#include "catalogs/DataFile.h"
#include "catalogs/PlaylistFileReader.h"
#include "base/TextUtils.h"

namespace vx {

CoDPlaylists::CoDPlaylists(Paths &paths, Alerts &alerts) : m_paths(paths), m_alerts(alerts) {}

bool CoDPlaylists::loadPlaylists()
{
    m_playlistList.clear();
    m_gametypeList.clear();

    const ReadFileResult read =
        readRegularFile(m_paths.resourcesFolder() / data_files::kPlaylistsName, data_files::kMaxBytes);
    if (!read.ok()) {
        m_listsChanged.notify();
        m_alerts.showAlert(data_files::kUnreadableTitle,
                           formatText("The file '%@' could not be read: %@.", data_files::kPlaylistsName, read.error));
        return false;
    }
    auto contents = readPlaylistFile(read.contents);
    m_playlistList = std::move(contents.playlists);
    m_gametypeList = std::move(contents.gametypes);
    m_listsChanged.notify();
    return true;
}

} // namespace vx
