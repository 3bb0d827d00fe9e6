/*
 * Turns the server's cached dvars into configuration text and writes it to a file. saveConfig
 * fetches the dvars and the date, has configFileText build the whole text in memory, and only then
 * hands it to the file writer in one call. hasChoice is a separate check that saveConfig does not
 * make, so a caller that wants it must ask first.
 */
#include "config/ConfigFileWriter.h"

#include "base/TextUtils.h"
#include "catalogs/DvarSettingList.h"
#include "connection/GameServer.h"
#include "platform/Alerts.h"
#include "platform/FileWriter.h"

#include <array>

namespace vx {

namespace {

constexpr std::array<const char *, 4> kPlaylistDvars{"playlist_enabled", "playlist_excludeMap",
                                                     "playlist_excludeGametype", "playlist_excludeGametypeMap"};

// The title must bring its own "//", since only the two framing lines add one here.
void writeSectionHead(std::string &out, const std::string &title)
{
    writeLine(out, "//");
    writeLine(out, title);
    writeLine(out, "//");
}

// Puts one pair of quotes around the value as given: 190 is written as "190", while a value that
// already has end quotes comes out with two pairs.
void writeSetting(std::string &out, const std::string &dvar, std::string_view value)
{
    writeLineFormat(out, "%@ \"%@\"", dvar, value);
}

void writeListSection(std::string &out, const DvarSettingList &list, const std::map<std::string, std::string> &dvars)
{
    writeSectionHead(out, formatText("// '%@' Settings", list.name()));
    for (const auto &setting : list.settings()) {
        // Tested before the lookup, so a list that contains one of these dvars still never puts
        // its value in the file.
        if (ConfigFileWriter::isNeverWritten(setting->dvar()))
            continue;
        const auto value = dvars.find(setting->dvar());
        if (value != dvars.end())
            writeSetting(out, setting->dvar(), value->second);
    }
    // Ends the section even when no setting had a cached value; it then consists of its head
    // alone.
    writeLine(out);
}

} // namespace

bool ConfigFileWriter::isNeverWritten(const std::string &dvar)
{
    return sameName(dvar, "sv_hostname") || sameName(dvar, "rcon_password");
}

ConfigFileWriter::ConfigFileWriter(GameServer &server, FileWriter &files, Alerts &alerts, DateText dateText)
    : m_server(server), m_files(files), m_alerts(alerts), m_dateText(std::move(dateText))
{
}

std::string ConfigFileWriter::configFileText(const SettingLists &groups, const SettingLists &gametypes,
                                             const std::map<std::string, std::string> &dvars,
                                             const std::string &dateText)
{
    std::string out;
    writeLine(out, "// Call of Duty - Black Ops");
    writeLine(out, "// Configuration file");
    writeLine(out, "// " + generatedByLine(dateText));
    writeLine(out);
    // Groups go before gametypes, and a null list is passed over.
    for (const auto *lists : {&groups, &gametypes})
        for (const auto &list : *lists)
            if (list)
                writeListSection(out, *list, dvars);

    writeSectionHead(out, "// Playlist dvars");
    for (const char *dvar : kPlaylistDvars) {
        const auto value = dvars.find(dvar);
        // These values may come quoted from the server; one pair is enough.
        if (value != dvars.end())
            writeSetting(out, dvar, withoutEndQuotes(value->second));
    }
    writeLine(out);
    return out;
}

bool ConfigFileWriter::hasChoice(const SettingLists &groups, const SettingLists &gametypes)
{
    // One non-empty vector is enough; the entries themselves are not examined.
    if (!groups.empty() || !gametypes.empty())
        return true;
    m_alerts.showAlert("Nothing to Save", "No setting group and no gametype is selected. Select the groups and "
                                          "gametypes to write, then save; the playlist settings go with them.");
    return false;
}

bool ConfigFileWriter::saveConfig(const std::filesystem::path &path, const SettingLists &groups,
                                  const SettingLists &gametypes)
{
    // When m_dateText is empty it is not called, and the header gets an empty date.
    const std::string text =
        configFileText(groups, gametypes, m_server.dvarList(), m_dateText ? m_dateText() : std::string());
    const IoResult saved = m_files.write(path, text);
    if (!saved) {
        m_alerts.showAlert("Configuration Not Saved", "The configuration could not be written to the file \"" +
                                                          path.string() + "\": " + saved.error);
        return false;
    }
    return true;
}

} // namespace vx
