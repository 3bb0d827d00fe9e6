#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace vx {

// One XML data file: its shipped copy among the resources and its user copy
// in the data folder.
struct DataFile {
    std::string shippedName; // file name among the resources
    std::string userName;    // file name in the data folder
    std::string missingText; // informative text of the missing-file alert
    std::optional<std::string> requiredVersion;
};

namespace data_files {

inline constexpr const char *kMissingTitle = "Required File is Missing";
inline constexpr const char *kUnreadableTitle = "Unable to Read a Data File";
inline constexpr const char *kPlaylistsName = "playlists_mp.info";
inline constexpr const char *kMapsVersion = "4.0";
// Far above any real data file; a larger one is not read at all.
inline constexpr std::size_t kMaxBytes = 16 * 1024 * 1024;

// For a type such as "maps": shipped "Vantorelix.default.maps", user copy
// "Vantorelix.exe.maps".
DataFile gametypes();
DataFile settings(bool ranked);
DataFile maps();

} // namespace data_files

} // namespace vx
