#include "catalogs/CoDPlaylists.h"

#include "platform/Alerts.h"
#include "platform/Paths.h"
#include "catalogs/DataFile.h"
#include "catalogs/PlaylistFileReader.h"
#include "base/TextUtils.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

namespace vx {

CoDPlaylists::CoDPlaylists(Paths &paths, Alerts &alerts) : m_paths(paths), m_alerts(alerts) {}

bool CoDPlaylists::loadPlaylists()
{
    m_playlistList.clear();
    m_gametypeList.clear();

    errno = 0;
    std::ifstream in(m_paths.resourcesFolder() / data_files::kPlaylistsName, std::ios::binary);
    if (!in.is_open()) {
        const int error = errno != 0 ? errno : ENOENT;
        m_listsChanged.notify();
        m_alerts.showAlert(data_files::kUnreadableTitle, formatText("The file '%@' could not be read: %@.",
                                                                    data_files::kPlaylistsName, std::strerror(error)));
        return false;
    }
    const std::string text(std::istreambuf_iterator<char>(in), {});
    auto contents = readPlaylistFile(text);
    m_playlistList = std::move(contents.playlists);
    m_gametypeList = std::move(contents.gametypes);
    m_listsChanged.notify();
    return true;
}

} // namespace vx
