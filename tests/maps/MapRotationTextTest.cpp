// Reading the server's rotation value and building one from the editing list.
#include "maps/MapRotationText.h"

#include "MapsFakes.h"

#include <gtest/gtest.h>

namespace vx::test {
namespace {

using Rows = std::vector<ServerRotationRow>;

// One server value and the rows it must give, in order, each a map's display name with its
// gametype's.
struct ReadCase {
    const char *value;
    Rows expected;
};

class ServerRotationRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ServerRotationRead, GivesTheRows)
{
    FakeMapNames names;
    // "Current GT" is already a display name and stands in for maps with no gametype before them.
    // The value is streamed so that a failure tells which case broke.
    EXPECT_EQ(readServerRotation(GetParam().value, "Current GT", names), GetParam().expected) << GetParam().value;
}

// A gametype holds until the next one, so mp_b is still Team Deathmatch in the first case. Names
// without a keyword count as maps, and a keyword at the end with nothing after it adds no row.
// Keywords are matched by case: "Gametype" becomes a map name, and so does the tdm after it.
INSTANTIATE_TEST_SUITE_P(
    Values, ServerRotationRead,
    ::testing::Values(
        ReadCase{"gametype tdm map mp_a map mp_b gametype dm map mp_c",
                 {{"Array", "Team Deathmatch"}, {"Berlin Wall", "Team Deathmatch"}, {"Cracked", "Free-for-all"}}},
        ReadCase{"mp_a mp_b", {{"Array", "Current GT"}, {"Berlin Wall", "Current GT"}}},
        ReadCase{"??gametype   tdm  map mp_a ?", {{"Array", "Team Deathmatch"}}},
        ReadCase{"map mp_a gametype", {{"Array", "Current GT"}}},
        ReadCase{"map mp_a map", {{"Array", "Current GT"}}},
        ReadCase{"gametype war map mp_zz", {{"mp_zz", "war"}}},
        ReadCase{"Gametype tdm", {{"Gametype", "Current GT"}, {"tdm", "Current GT"}}},
        ReadCase{"", {}}, ReadCase{"???", {}}));

TEST(MapResponse, TakesTheSecondQuotedString)
{
    // Compared with names: the game's closing code and any other go.
    EXPECT_EQ(parseMapResponse(R"("g_gametype" is: "tdm^7" default: "dm^7")"), "tdm");
    EXPECT_EQ(parseMapResponse(R"("mapname" is: "^1mp_^2nuked^7" default: "")"), "mp_nuked");
    EXPECT_EQ(parseMapResponse(R"("mapname" is:"mp_a")"), "mp_a");
    EXPECT_EQ(parseMapResponse(R"("sv_mapRotation" is: "" default: "")"), "");
    // A single quoted string is the dvar's name at most, so there is no value to give.
    EXPECT_EQ(parseMapResponse(R"(only "one")"), "");
    EXPECT_EQ(parseMapResponse(""), "");
}

struct BuildCase {
    std::vector<MapRotationInst> entries;
    const char *text;
    // Entries left out of the text, counted once each whether the map or the gametype has no dvar
    // name.
    std::size_t unknown;
};

class RotationBuild : public ::testing::TestWithParam<BuildCase> {};

TEST_P(RotationBuild, WritesBothKeywordsPerEntry)
{
    FakeMapNames names;
    const BuiltRotation built = buildRotationText(GetParam().entries, names);
    EXPECT_EQ(built.text, GetParam().text);
    EXPECT_EQ(built.unknown.size(), GetParam().unknown);
}

// The gametype is repeated even when it does not change. In the last case "Nowhere" is no known
// map and "Capture" no known gametype, so two entries drop out and the text holds just mp_c.
INSTANTIATE_TEST_SUITE_P(
    Lists, RotationBuild,
    ::testing::Values(
        BuildCase{{{"Array", "Team Deathmatch"}, {"Berlin Wall", "Team Deathmatch"}},
                  "gametype tdm map mp_a gametype tdm map mp_b", 0},
        BuildCase{{}, "", 0},
        BuildCase{{{"Cracked", "Search and Destroy"}, {"Nowhere", "Team Deathmatch"}, {"Array", "Capture"}},
                  "gametype sd map mp_c", 2}));

// Here that is 3 bytes for "pw" and the blank plus 32 for the command with its quotes, 35 in all.
TEST(RequestBytes, CountsThePasswordAndTheCommand)
{
    // "pw", a blank and the command, as the exchange counts them.
    EXPECT_EQ(dvarSetRequestBytes("pw", "sv_mapRotation", "ab"),
              3 + std::string("setadmindvar sv_mapRotation \"ab\"").size());
    EXPECT_EQ(kRequestLimit, 1023u);
}

} // namespace
} // namespace vx::test
