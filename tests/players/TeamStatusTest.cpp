/*
 * Checks parseTeamStatus(), which turns the text of a "teamstatus" reply into player rows, and
 * playerValueLess(), which orders column values. Most cases are single lines in a table of
 * parameters, each with the rows it must give; a line that is no player gives none. One further
 * test feeds in a whole reply, and the last one checks number and text ordering. Expected rows
 * come from row(), whose arguments follow the order of the reply's columns.
 */
#include "players/TeamStatus.h"

#include <gtest/gtest.h>

#include <optional>

namespace vx {
namespace {

// One parameterised case. The label becomes part of the test's name, so it has to be unique and
// may hold only letters and digits. Empty rows mean that nothing in the reply counts as a player.
struct ParseCase {
    const char *label;
    const char *reply;
    std::vector<PlayerInst> rows;
};

// `raw` is the name as sent when it differs from the plain one.
PlayerInst row(std::string id, std::string score, std::string ping, std::string guid, std::string name,
               std::string team, std::string address, std::optional<std::string> raw = std::nullopt)
{
    // Settled first, because the return statement moves name away. That statement also puts the
    // values into PlayerInst's own field order, which differs from the order of the parameters.
    std::string rawName = raw.value_or(name);
    return {std::move(id),    std::move(name),  std::move(guid), std::move(address),
            std::move(team),  std::move(score), std::move(ping), std::move(rawName)};
}

// Expected by both the plain line and the one with tabs and a double blank, which shows that the
// kind and number of blanks do not matter, not even inside the name.
const PlayerInst kWolf = row("12", "150", "48", "0123456789abcdef", "Big Bad Wolf", "2", "192.0.2.5:5000");

class TeamStatusParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(TeamStatusParse, YieldsRows)
{
    // Compares whole lists, so a surplus row fails as surely as a missing one.
    EXPECT_EQ(parseTeamStatus(GetParam().reply), GetParam().rows);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, TeamStatusParse,
    ::testing::Values(
        ParseCase{"TwelveTokens", "12 150 48 0123456789abcdef Big Bad Wolf 2 0 192.0.2.5:5000 5 9\n", {kWolf}},
        ParseCase{"TabsAndDoubleSpaces", "\t12\t150\t48\t0123456789abcdef\tBig  Bad Wolf\t2\t0\t192.0.2.5:5000\t5\t9  ",
                  {kWolf}},
        ParseCase{"NineTokens", "12 150 48 0123 Wolf 0 192.0.2.5:5000 5 9\n", {}},
        ParseCase{"HeadingAndRuler",
                  "num score ping guid       name            team lastmsg address               qport  rate\n"
                  "--- ----- ---- ---------- --------------- ---- ------- --------------------- ------ -----\n",
                  {}},
        ParseCase{"LeadingZeros", "007 1 2 3 Bond 1 0 192.0.2.7:1 4 5", {row("7", "1", "2", "3", "Bond", "1", "192.0.2.7:1")}},
        ParseCase{"SignedClientNumberIsNoNumber", "-1 1 2 3 Bond 1 0 192.0.2.7:1 4 5", {}},
        ParseCase{"Democlient", "  0     0    0      0 democlient              0       0 unknown                 1773  5000\n",
                  {}},
        ParseCase{"NameThatBeginsWithDemoclient", "1 0 0 0 democlients 0 0 unknown 1773 5000",
                  {row("1", "0", "0", "0", "democlients", "0", "unknown")}},
        ParseCase{"DemoclientWithMoreWords", "1 0 0 0 democlient two 0 0 unknown 1773 5000",
                  {row("1", "0", "0", "0", "democlient two", "0", "unknown")}},
        ParseCase{"Bot", "  1     0    0      0 Raptor                  2       0 unknown                    1  5000\n",
                  {row("1", "0", "0", "0", "Raptor", "2", "unknown")}},
        // An address of 22 characters leaves no blank before a negative qport.
        ParseCase{"AddressRunsIntoQport",
                  "  5     0   48 123456 Glued                   2       0 123.123.123.123:-25536-23456 25000\n",
                  {row("5", "0", "48", "123456", "Glued", "2", "123.123.123.123:40000")}},
        ParseCase{"AddressRunsIntoQportNameWithBlanks",
                  "  5     0   48 123456 Big Bad Wolf            2       0 123.123.123.123:-25536-23456 25000\n",
                  {row("5", "0", "48", "123456", "Big Bad Wolf", "2", "123.123.123.123:40000")}},
        ParseCase{"EmptyName", "  7     0   12  99999                         3      50 192.0.2.9:28960         10007 25000\n",
                  {row("7", "0", "12", "99999", "", "3", "192.0.2.9:28960")}},
        ParseCase{"EmptyNameAndAddressRunsIntoQport",
                  "  6     3 CNCT   4242 ^7                      1       0 123.123.123.123:-25536-23456 25000",
                  {row("6", "3", "CNCT", "4242", "", "1", "123.123.123.123:40000")}},
        // The engine pads by visible characters and closes the name with ^7;
        // the row keeps the name as sent beside its plain text.
        ParseCase{"NameOfColourCodesAlone", "  8     0    5     77 ^1^2^7                  0       0 loopback                  77 25000",
                  {row("8", "0", "5", "77", "", "0", "loopback", "^1^2")}},
        ParseCase{"ColouredName", "  9     0    5     77 ^1Big ^7Bad  ^3Wolf^7   2       0 loopback                  77 25000",
                  {row("9", "0", "5", "77", "Big Bad Wolf", "2", "loopback", "^1Big ^7Bad ^3Wolf")}},
        ParseCase{"BlankBeforeTheClosingCode", "  9     0    5     77 Bob ^7              2       0 loopback                  77 25000",
                  {row("9", "0", "5", "77", "Bob", "2", "loopback", "Bob")}},
        ParseCase{"CaretsThatAreNoCode", "  9     0    5     77 a^b^^7^7             2       0 loopback                  77 25000",
                  {row("9", "0", "5", "77", "a^b^", "2", "loopback", "a^b^^7")}},
        ParseCase{"NameEndingInNumbers", "4 1 2 3 Agent 47 2 0 1.2.3.4:1 5 6", {row("4", "1", "2", "3", "Agent 47", "2", "1.2.3.4:1")}},
        ParseCase{"CarriageReturns", "4 1 2 3 Ann 2 0 1.2.3.4:1 5 6\r\n", {row("4", "1", "2", "3", "Ann", "2", "1.2.3.4:1")}},
        ParseCase{"TrailingColumnsNotNumbers", "12 a b c d e f g h i\n", {}},
        ParseCase{"JoinedTokenThatIsNoAddressAndQport", "3 0 0 0 Name 2 0 123.123.123.123:-25536-2345x 25000\n", {}},
        ParseCase{"ShortAddressAndQportRunTogether", "3 0 0 0 Name 2 0 1.2.3.4:5-23456 25000\n", {}},
        ParseCase{"TooFewColumns", "3 0 0 0 2 0 25000\n", {}},
        ParseCase{"RefusalText", "Client 3 is not active\n", {}}),
    [](const auto &info) { return std::string(info.param.label); });

// A whole reply as a server prints it: the map
// line, the headings, a connecting and a zombie row, a negative port and the
// blank line after the rows.
TEST(TeamStatus, ServerReply)
{
    // Names end in ^7 here, as on a real server. democlient must be recognised with that code
    // attached, and the double blanks in "Mister  Spaced  Out" shrink to single ones.
    const char *reply = "map: mp_nuketown\n"
                        "num score ping guid       name            team lastmsg address               qport  rate\n"
                        "--- ----- ---- ---------- --------------- ---- ------- --------------------- ------ -----\n"
                        "  0     0    0      0 democlient^7            0       0 unknown                 1773  5000\n"
                        "  3    10   48 123456 Bob^7                   2       0 1.2.3.4:28960          12345 25000\n"
                        "  4     0 CNCT -98765 Mister  Spaced  Out^7   0     150 198.51.100.2:-3072     4242 25000\n"
                        " 11     7 ZMBI   4711 ExactlySixteen!!^7   3    9999 loopback                  77 25000\n"
                        "\n";
    // Connecting and zombie players stay listed, with the word kept as their ping. Guid -98765
    // keeps its sign, while port -3072 becomes 62464.
    const std::vector<PlayerInst> expected{
        row("3", "10", "48", "123456", "Bob", "2", "1.2.3.4:28960"),
        row("4", "0", "CNCT", "-98765", "Mister Spaced Out", "0", "198.51.100.2:62464"),
        row("11", "7", "ZMBI", "4711", "ExactlySixteen!!", "3", "loopback"),
    };
    EXPECT_EQ(parseTeamStatus(reply), expected);
    EXPECT_TRUE(parseTeamStatus("").empty());
    // 65536 empty lines: a long reply without a single player must still end in an empty list.
    EXPECT_TRUE(parseTeamStatus(std::string(1 << 16, '\n')).empty());
    EXPECT_TRUE(parseTeamStatus("Server is not running.\n").empty());
}

TEST(PlayerInst, NumericColumnsSortAsNumbersBeforeText)
{
    // Text order would put "10" before "9", so this pair and its reverse show that scores are
    // compared by value.
    EXPECT_TRUE(playerValueLess(PlayerColumn::Score, "9", "10"));
    EXPECT_FALSE(playerValueLess(PlayerColumn::Score, "10", "9"));
    EXPECT_TRUE(playerValueLess(PlayerColumn::Guid, "-5", "3"));
    // A ping can be a word such as CNCT. Words sort after every number, and the reversed pair
    // below makes sure the answer is not true both ways, which sorting could not cope with.
    EXPECT_TRUE(playerValueLess(PlayerColumn::Ping, "999", "CNCT"));
    EXPECT_FALSE(playerValueLess(PlayerColumn::Ping, "CNCT", "999"));
    // The same two values as for Score with the opposite result: in the name column '1' comes
    // before '9', whatever the numbers say.
    EXPECT_TRUE(playerValueLess(PlayerColumn::Name, "10", "9")); // names stay text
}

} // namespace
} // namespace vx
