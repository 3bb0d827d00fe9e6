#pragma once

#include "base/DateText.h"

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vx {

class Alerts;
class DvarSettingList;
class FileWriter;
class GameServer;

// Writes a server configuration file: one section per chosen setting group,
// then one per chosen gametype, each with the values the server's dvar cache
// holds, then the playlist dvars.
class ConfigFileWriter final {
public:
    using SettingLists = std::vector<std::shared_ptr<DvarSettingList>>;

    // Never written, whatever is chosen: the server's name and its password.
    static bool isNeverWritten(const std::string &dvar);

    ConfigFileWriter(GameServer &server, FileWriter &files, Alerts &alerts, DateText dateText);

    // The whole file. Lists are written in the order given (table order); a
    // setting whose dvar the cache lacks is left out.
    static std::string configFileText(const SettingLists &groups, const SettingLists &gametypes,
                                      const std::map<std::string, std::string> &dvars, const std::string &dateText);

    // Whether anything is chosen to write; when nothing is, the
    // administrator is told so, instead of being asked for a file that
    // would hold the header and the playlist settings only.
    bool hasChoice(const SettingLists &groups, const SettingLists &gametypes);

    // Writes `path` (chosen in the save dialog) in one piece; tells the
    // administrator, naming the file and the reason, when it cannot.
    bool saveConfig(const std::filesystem::path &path, const SettingLists &groups, const SettingLists &gametypes);

private:
    GameServer &m_server;
    FileWriter &m_files;
    Alerts &m_alerts;
    DateText m_dateText;
};

} // namespace vx
