#pragma once

#include "base/DateText.h"
#include "players/PlayerInst.h"

#include <filesystem>
#include <string>
#include <vector>

namespace vx {

class Alerts;
class FileWriter;
class PlayerTable;

enum class PlayerListLayout { Aligned, CommaSeparated };

// Saves the player list, in table order, as an aligned text table or a
// comma-separated file.
class PlayerListExport final {
public:
    PlayerListExport(PlayerTable &table, FileWriter &writer, Alerts &alerts, DateText dateText);

    // "csv" in any case is comma-separated; every other extension is aligned.
    static PlayerListLayout layoutForPath(const std::filesystem::path &path);
    static std::string playerListText(const std::vector<PlayerInst> &rows, PlayerListLayout layout,
                                      const std::string &dateText);

    // Writes every row to `path` (chosen in the save dialog); tells the
    // administrator, naming the file, when it cannot be written.
    bool savePlayerList(const std::filesystem::path &path);

private:
    PlayerTable &m_table;
    FileWriter &m_writer;
    Alerts &m_alerts;
    DateText m_dateText;
};

} // namespace vx
