/*
 * Gives access to a player's fields by column, with the headings and the sort order that go with
 * them. Fields stay text; a comparison converts them only in a numeric column.
 */
#include "players/PlayerInst.h"

#include <charconv>
#include <optional>

namespace vx {

const std::string &PlayerInst::value(PlayerColumn column) const
{
    switch (column) {
    case PlayerColumn::Identifier:
        return identifier;
    case PlayerColumn::Name:
        return name;
    case PlayerColumn::Guid:
        return guid;
    case PlayerColumn::IpAddress:
        return ipaddress;
    case PlayerColumn::Team:
        return team;
    case PlayerColumn::Score:
        return score;
    case PlayerColumn::Ping:
        // Ping leaves through the return after the switch, so every path returns a field.
        break;
    }
    return ping;
}

const char *playerColumnTitle(PlayerColumn column)
{
    // The column's enum value is the index, so the titles must keep the enum's order.
    static constexpr std::array<const char *, kPlayerColumnCount> titles{"ID",   "Name",  "GUID", "IP",
                                                                         "Team", "Score", "Ping"};
    return titles[static_cast<std::size_t>(column)];
}

bool isNumericPlayerColumn(PlayerColumn column)
{
    return column != PlayerColumn::Name && column != PlayerColumn::IpAddress;
}

namespace {

std::optional<long long> asNumber(const std::string &text)
{
    long long value = 0;
    const char *end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // The whole text must be a number: "12a" stops early, and an overflowing value sets ec.
    if (ec != std::errc{} || ptr != end || text.empty())
        return std::nullopt;
    return value;
}

} // namespace

bool playerValueLess(PlayerColumn column, const std::string &a, const std::string &b)
{
    if (isNumericPlayerColumn(column)) {
        const auto na = asNumber(a);
        const auto nb = asNumber(b);
        if (na && nb)
            return *na < *nb;
        // Needed for a consistent order: with plain text comparison here, 9 < 10, "10" < "5x" and
        // "5x" < "9" would form a circle.
        if (na || nb)
            return na.has_value();
    }
    return a < b;
}

bool isKnownPerson(const PlayerInst &player)
{
    return !player.guid.empty() && player.guid != "0" && player.name != "democlient";
}

} // namespace vx
