// The exclusion rows read from the server's three dvars and the values that
// Apply writes back, as tables of cases.
#include "playlists/PlaylistExclusions.h"

#include <gtest/gtest.h>

namespace vx::test {
namespace {

using Rows = std::vector<ExclusionRow>;
using Value = std::optional<std::string>;
constexpr const char *kAnyG = ExclusionRow::kAnyGametype;
constexpr const char *kAnyM = ExclusionRow::kAnyMap;

ExclusionNames names()
{
    ExclusionNames n;
    n.addMap("Nuketown", "mp_nuked");
    n.addMap("Array", "mp_array");
    n.addMap("Berlin Wall", "mp_berlinwall2", false); // a pack the ranked server takes out
    n.addGametype("Team Deathmatch", "tdm");
    n.addGametype("Free-for-All", "dm");
    return n;
}

struct ReadCase {
    const char *name;
    Value maps, gametypes, pairs;
    Rows rows;
};

class ReadExclusions : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadExclusions, Rows)
{
    const ReadCase &c = GetParam();
    EXPECT_EQ(readExclusions(c.maps, c.gametypes, c.pairs, names()), c.rows);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReadExclusions,
    ::testing::Values(
        ReadCase{"NothingCached", std::nullopt, std::nullopt, std::nullopt, {}},
        ReadCase{"OnlyTwoQuotes", "\"\"", "\"\"", "\"\"", {}},
        ReadCase{"QuotedWithRunsOfSpaces", "\"mp_nuked   mp_array\"", std::nullopt, std::nullopt,
                 {{kAnyG, "Nuketown"}, {kAnyG, "Array"}}},
        ReadCase{"MapsThenGametypesThenPairs", "mp_array", "dm tdm", "tdm mp_nuked",
                 {{kAnyG, "Array"}, {"Free-for-All", kAnyM}, {"Team Deathmatch", kAnyM},
                  {"Team Deathmatch", "Nuketown"}}},
        ReadCase{"FiveWordsOfPairsGiveTwoRows", std::nullopt, std::nullopt, "tdm mp_nuked dm mp_array tdm",
                 {{"Team Deathmatch", "Nuketown"}, {"Free-for-All", "Array"}}},
        ReadCase{"UnknownNamesShownAsTheServerSentThem", "mp_custom", "gungame", "gungame mp_custom",
                 {{kAnyG, "mp_custom"}, {"gungame", kAnyM}, {"gungame", "mp_custom"}}}),
    [](const auto &info) { return std::string(info.param.name); });

struct ApplyCase {
    const char *name;
    Rows rows;
    ExclusionDvars values;
};

class ApplyExclusions : public ::testing::TestWithParam<ApplyCase> {};

TEST_P(ApplyExclusions, Values)
{
    const ApplyCase &c = GetParam();
    EXPECT_EQ(exclusionDvarValues(c.rows, names()), c.values);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ApplyExclusions,
    ::testing::Values(
        ApplyCase{"EmptyListClearsAllThree", {}, {"", "", ""}},
        ApplyCase{"OneOfEachKind",
                  {{kAnyG, "Nuketown"}, {"Free-for-All", kAnyM}, {"Team Deathmatch", "Array"}},
                  {"mp_nuked", "dm", "tdm mp_array"}},
        ApplyCase{"SeveralJoinedBySingleSpaces",
                  {{kAnyG, "Nuketown"}, {kAnyG, "Array"}, {"Team Deathmatch", "Nuketown"}, {"Free-for-All", "Array"}},
                  {"mp_nuked mp_array", "", "tdm mp_nuked dm mp_array"}},
        ApplyCase{"BothWildcardsSkipped", {{kAnyG, kAnyM}}, {"", "", ""}},
        // A name the catalogs do not know came from the server as a dvar
        // name: it goes back unchanged rather than being dropped.
        ApplyCase{"UnknownServerNamesWrittenBackUnchanged",
                  {{kAnyG, "mp_custom"}, {"gungame", kAnyM}, {"gungame", "Nuketown"}, {"Team Deathmatch", "mp_custom"}},
                  {"mp_custom", "gungame", "gungame mp_nuked tdm mp_custom"}},
        ApplyCase{"RankedExcludedMapDropped",
                  {{kAnyG, "Berlin Wall"}, {"Team Deathmatch", "Berlin Wall"}, {kAnyG, "Array"}},
                  {"mp_array", "", ""}},
        ApplyCase{"NameThatCannotBeADvarNameDropped", {{kAnyG, "Some Map"}, {"Two Words", kAnyM}}, {"", "", ""}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ExclusionRoundTrip, WhatApplyWritesReadsBackAsTheSameRows)
{
    const Rows rows{{kAnyG, "mp_custom"}, {"Free-for-All", kAnyM}, {"Team Deathmatch", "Nuketown"}};
    const ExclusionDvars values = exclusionDvarValues(rows, names());
    EXPECT_EQ(readExclusions(values.maps, values.gametypes, values.pairs, names()), rows);
}

} // namespace
} // namespace vx::test
