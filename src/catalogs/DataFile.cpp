/*
 * Describes the XML data files, deriving both names of a file from one type.
 */
#include "catalogs/DataFile.h"

namespace vx::data_files {

namespace {

DataFile named(const std::string &type, std::string missingText, std::optional<std::string> version = std::nullopt)
{
    return {"Vantorelix.default." + type, "Vantorelix.exe." + type, std::move(missingText), std::move(version)};
}

std::string missing(const char *what)
{
    return std::string("Unable to find a valid '") + what + "' file to load.\n\n- You need to re-download this application.";
}

} // namespace

DataFile gametypes() { return named("gametypes", missing("gametypes")); }

// For true the shipped name is "Vantorelix.default.gameSettingsRanked"; both variants share one
// missing-file text.
DataFile settings(bool ranked)
{
    return named(ranked ? "gameSettingsRanked" : "gameSettingsUnranked", missing("gamesettings"));
}

// Only maps carry a required version, which makes the loader compare versions.
DataFile maps() { return named("maps", missing("maps"), std::string(kMapsVersion)); }

} // namespace vx::data_files
