#pragma once

#include "catalogs/DataFileLoader.h"
#include "catalogs/DvarSettingList.h"
#include "catalogs/MapInst.h"
#include "catalogs/PlaylistFileReader.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vx {

class Alerts;
class Paths;

// What one data file says, read once. Never changed after reading: every
// window's catalogs hold the same objects (a setting's value is its server's
// dvar cache entry, not part of it).
struct GametypeData {
    std::vector<std::shared_ptr<DvarSettingList>> gametypes; // in file order
    std::optional<std::string> version;
};
struct SettingsData {
    std::map<std::string, std::shared_ptr<DvarSettingList>> groups; // by name, voice settings left out
};
struct MapData {
    std::vector<MapInst> maps; // in file order
    std::optional<std::string> version;
};
using PlaylistData = PlaylistFileContents;

// Where a file stands on the disk: a copy edited, replaced, made unreadable or
// read-only shows in one of these. A file's times move in steps of a clock
// tick or coarser, so an edit right after a read may leave them as they
// were: what it holds is stamped too, when asked for.
struct FileStamp {
    bool exists = false;
    unsigned long long device = 0, inode = 0, size = 0;
    long long modified = 0, changed = 0; // nanoseconds
    std::size_t contents = 0;            // a hash of the bytes; 0 when not asked for or unreadable
    bool operator==(const FileStamp &) const = default;
};
FileStamp stampOf(const std::filesystem::path &path, bool withContents);

// The parsed data files, once for the whole program; each window's catalogs
// take what they show from here. A file is read again only when its user
// copy or its shipped copy changed on the disk since the last good read (the
// refresh of the user copy runs then, as at every read); while neither
// changed, the refresh would keep the copy and the parse give the same. A
// failed read is not kept: the next load tries again and says why again.
// On the main thread only, as the connections that load it.
class CatalogData final {
public:
    // `quit` ends the program when a shipped data file is missing.
    CatalogData(Paths &paths, Alerts &alerts, std::function<void()> quit);
    CatalogData(const CatalogData &) = delete;
    CatalogData &operator=(const CatalogData &) = delete;

    // None after an alert (the missing-file alert, then quit, or the parser's error).
    std::shared_ptr<const GametypeData> gametypes();
    std::shared_ptr<const SettingsData> settings(bool ranked);
    std::shared_ptr<const MapData> maps();
    // The playlists file among the resources (it has no user copy). None when
    // it cannot be read, with the reason in `error`; no alert is shown here.
    std::shared_ptr<const PlaylistData> playlists(std::string &error);

    DataFileLoader &loader() { return m_loader; }
    // What the loads report through.
    Alerts &alerts() { return m_alerts; }
    // How many times a data file was parsed: a load that found its file
    // unchanged does not count.
    int parses() const { return m_parses; }

private:
    template <class Data> struct Cached {
        std::vector<FileStamp> stamps;
        std::shared_ptr<const Data> data;
    };
    template <class Data, class Parse>
    std::shared_ptr<const Data> read(Cached<Data> &cached, const DataFile &file, Parse parse);
    std::vector<FileStamp> stampsOf(const DataFile &file);

    Paths &m_paths;
    Alerts &m_alerts;
    DataFileLoader m_loader;
    Cached<GametypeData> m_gametypes;
    Cached<SettingsData> m_ranked, m_unranked;
    Cached<MapData> m_maps;
    Cached<PlaylistData> m_playlists;
    int m_parses = 0;
};

} // namespace vx
