/*
 * Keeps the parsed form of each data file together with stamps of the files it came from, and
 * parses again only when the stamps differ. Gametypes, settings and maps go through `read`, which
 * lets the loader open the document and passes it to the matching parse function. Playlists have a
 * single file and follow the same pattern by themselves, reporting through a string. Callers share
 * ownership of the results, so a new parse replaces the cache entry without touching data still in
 * use.
 */
#include "catalogs/CatalogData.h"

#include "base/TextUtils.h"
#include "base/XmlReading.h"
#include "platform/Paths.h"
#include "platform/ReadFile.h"

#include <sys/stat.h>

#include <string_view>

namespace vx {

namespace {

long long nanoseconds(const struct timespec &time) { return time.tv_sec * 1'000'000'000LL + time.tv_nsec; }

// XPath does not promise an order for its results. The sort gives file order, which the lists keep
// and which decides between groups of the same name.
pugi::xpath_node_set nodesInOrder(const pugi::xml_document &document, const pugi::xpath_query &query)
{
    auto nodes = query.evaluate_node_set(document);
    nodes.sort();
    return nodes;
}

std::shared_ptr<const GametypeData> parseGametypes(const pugi::xml_document &document)
{
    auto data = std::make_shared<GametypeData>();
    data->version = documentVersion(document);
    static const pugi::xpath_query gametypeElements("//Gametype");
    for (const auto &node : nodesInOrder(document, gametypeElements))
        if (auto gametype = DvarSettingList::fromXml(node.node()))
            data->gametypes.push_back(std::move(gametype));
    return data;
}

std::shared_ptr<const SettingsData> parseSettings(const pugi::xml_document &document)
{
    auto data = std::make_shared<SettingsData>();
    static const pugi::xpath_query groupElements("//SettingInst");
    for (const auto &node : nodesInOrder(document, groupElements)) {
        auto group = DvarSettingList::fromXml(node.node());
        // Voice settings are not edited here, whatever the case of the name.
        if (!group || caseInsensitiveCompare(group->name(), "voip") == 0)
            continue;
        // Of two groups with one name the later wins. The name is still readable on the left,
        // because std::move is only a cast and the pointer is emptied by the assignment itself.
        data->groups[group->name()] = std::move(group);
    }
    return data;
}

std::shared_ptr<const MapData> parseMaps(const pugi::xml_document &document)
{
    auto data = std::make_shared<MapData>();
    data->version = documentVersion(document);
    static const pugi::xpath_query mapElements("//Map");
    for (const auto &node : nodesInOrder(document, mapElements)) {
        auto name = childText(node.node(), "name");
        if (!name)
            continue; // a map without a name cannot be listed by it
        // A missing dvar name becomes an empty string, but a missing "excludeDvar" stays unset, so
        // that a map without an exclusion can be told from one that names a dvar.
        data->maps.push_back({std::move(*name), childText(node.node(), "dvarName").value_or(std::string()),
                              childText(node.node(), "excludeDvar")});
    }
    return data;
}

} // namespace

FileStamp stampOf(const std::filesystem::path &path, bool withContents)
{
    struct stat info {};
    // A file that cannot be examined gets the default stamp, so two looks at a missing file
    // compare equal.
    if (::stat(path.c_str(), &info) != 0)
        return {};
    FileStamp stamp{true,
                    static_cast<unsigned long long>(info.st_dev),
                    static_cast<unsigned long long>(info.st_ino),
                    static_cast<unsigned long long>(info.st_size),
                    nanoseconds(info.st_mtim),
                    nanoseconds(info.st_ctim)};
    if (withContents)
        if (const ReadFileResult read = readRegularFile(path, data_files::kMaxBytes); read.ok())
            stamp.contents = std::hash<std::string_view>{}(read.contents);
    return stamp;
}

CatalogData::CatalogData(Paths &paths, Alerts &alerts, std::function<void()> quit)
    : m_paths(paths), m_alerts(alerts), m_loader(paths, alerts, std::move(quit))
{
}

std::vector<FileStamp> CatalogData::stampsOf(const DataFile &file)
{
    // The shipped copy counts by its times alone: its bytes reach the
    // catalogs only through a new user copy.
    return {stampOf(m_loader.userPath(file), true), stampOf(m_loader.shippedPath(file), false)};
}

template <class Data, class Parse>
std::shared_ptr<const Data> CatalogData::read(Cached<Data> &cached, const DataFile &file, Parse parse)
{
    // This check itself reads the user copy in full, because its stamp includes a hash of the
    // contents; what it saves is the parse.
    if (cached.data && cached.stamps == stampsOf(file))
        return cached.data;
    // Stamped once the user copy is up to date and before it is read: an edit
    // made while it is read shows at the next load.
    std::vector<FileStamp> stamps;
    // The stamps compared above cannot be reused, since opening may put a new user copy in place
    // and so change its stamp.
    const auto document = m_loader.open(file, [&] { stamps = stampsOf(file); });
    if (!document)
        return nullptr;
    ++m_parses;
    // The parse functions return an object even when nothing matched, so null data in the cache
    // means that no read has succeeded yet.
    cached = {std::move(stamps), parse(*document)};
    return cached.data;
}

std::shared_ptr<const GametypeData> CatalogData::gametypes()
{
    return read(m_gametypes, data_files::gametypes(), parseGametypes);
}

std::shared_ptr<const SettingsData> CatalogData::settings(bool ranked)
{
    // Each kind has its own cache entry, so connections to ranked and unranked servers do not push
    // out each other's parse.
    return read(ranked ? m_ranked : m_unranked, data_files::settings(ranked), parseSettings);
}

std::shared_ptr<const MapData> CatalogData::maps() { return read(m_maps, data_files::maps(), parseMaps); }

std::shared_ptr<const PlaylistData> CatalogData::playlists(std::string &error)
{
    const auto path = m_paths.resourcesFolder() / data_files::kPlaylistsName;
    // Taken before the file is read: an edit between the two steps leaves an older stamp in the
    // cache, and the next load reads again.
    std::vector<FileStamp> stamps{stampOf(path, true)};
    if (m_playlists.data && m_playlists.stamps == stamps)
        return m_playlists.data;
    const ReadFileResult read = readRegularFile(path, data_files::kMaxBytes);
    if (!read.ok()) {
        // Written only on failure; after a success the caller's string is as it was.
        error = read.error;
        return nullptr;
    }
    ++m_parses;
    m_playlists = {std::move(stamps), std::make_shared<const PlaylistData>(readPlaylistFile(read.contents))};
    return m_playlists.data;
}

} // namespace vx
