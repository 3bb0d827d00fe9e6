#pragma once

#include <array>
#include <string>

namespace vx {

// The columns of a player row, in the order the table and the export show them.
enum class PlayerColumn { Identifier, Name, Guid, IpAddress, Team, Score, Ping };

inline constexpr int kPlayerColumnCount = 7;

// One player on the server as "teamstatus" shows him; every field is text.
struct PlayerInst {
    std::string identifier; // client number, plain decimal: the argument of every player command
    std::string name;
    std::string guid;
    std::string ipaddress;
    std::string team;
    std::string score;
    std::string ping;
    // The name as the server sent it, colour codes kept; `name` is its plain
    // text, what is shown and compared.
    std::string rawName = {};

    // A player counts as the same one across refreshes when name and address
    // both match; the two are joined with no separator.
    std::string selectionKey() const { return name + ipaddress; }

    const std::string &value(PlayerColumn column) const;

    bool operator==(const PlayerInst &) const = default;
};

// A player the console can act on by itself and know again: bots and the
// democlient (GUID 0) and those still connecting (no GUID yet) are nobody.
bool isKnownPerson(const PlayerInst &player);

// The column headings of the table and the export: "ID", "Name", "GUID", "IP",
// "Team", "Score", "Ping".
const char *playerColumnTitle(PlayerColumn column);
// Whether the column holds numbers, so that sorting compares them as numbers.
bool isNumericPlayerColumn(PlayerColumn column);
// The table's order for one column: numbers by value (before any text such as
// "CNCT"), everything else as text.
bool playerValueLess(PlayerColumn column, const std::string &a, const std::string &b);

inline constexpr std::array<PlayerColumn, kPlayerColumnCount> kPlayerColumns{
    PlayerColumn::Identifier, PlayerColumn::Name,  PlayerColumn::Guid, PlayerColumn::IpAddress,
    PlayerColumn::Team,       PlayerColumn::Score, PlayerColumn::Ping};

} // namespace vx
