// The exclusions read from the server's three dvars, the rows the table shows
// for them, the values that Apply writes back and the edits carried over to a
// newer list, as tables of cases.
#include "playlists/PlaylistExclusions.h"

#include <gtest/gtest.h>

namespace vx::test {
namespace {

using Words = std::vector<ExclusionWords>;
using Value = std::optional<std::string>;
constexpr const char *kAnyG = ExclusionRow::kAnyGametype;
constexpr const char *kAnyM = ExclusionRow::kAnyMap;

// A small catalog pairing display names with dvar names, so the cases below do not depend on the
// shipped lists. mp_custom, gungame and "Gun Game" are left out on purpose to serve as unknown
// names.
ExclusionNames names()
{
    ExclusionNames n;
    n.addMap("Nuketown", "mp_nuked");
    n.addMap("Array", "mp_array");
    n.addMap("Silo", "mp_silo");
    n.addMap("Berlin Wall", "mp_berlinwall2", false); // a pack the ranked server takes out
    n.addGametype("Team Deathmatch", "tdm");
    n.addGametype("Free-for-All", "dm");
    return n;
}

struct ReadCase {
    // Becomes part of the test's name, so it may hold only letters and digits and must differ from
    // the other cases of the suite. The same holds for the two case tables further down.
    const char *name;
    // nullopt stands for a dvar that has no cached value, which is not the same input as one that
    // is held but empty.
    Value maps, gametypes, pairs;
    Words words;
};

class ReadExclusions : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadExclusions, Words)
{
    const ReadCase &c = GetParam();
    EXPECT_EQ(readExclusions(c.maps, c.gametypes, c.pairs), c.words);
}

// A missing value and a pair of quotes both give no rows. Outer quotes are taken off, and a run of
// spaces counts as one separator. Pairs are read two words at a time, so with five words the last
// tdm has no map and is dropped.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadExclusions,
    ::testing::Values(
        ReadCase{"NothingCached", std::nullopt, std::nullopt, std::nullopt, {}},
        ReadCase{"OnlyTwoQuotes", "\"\"", "\"\"", "\"\"", {}},
        ReadCase{"QuotedWithRunsOfSpaces", "\"mp_nuked   mp_array\"", std::nullopt, std::nullopt,
                 {{"", "mp_nuked"}, {"", "mp_array"}}},
        ReadCase{"MapsThenGametypesThenPairs", "mp_array", "dm tdm", "tdm mp_nuked",
                 {{"", "mp_array"}, {"dm", ""}, {"tdm", ""}, {"tdm", "mp_nuked"}}},
        ReadCase{"FiveWordsOfPairsGiveTwoRows", std::nullopt, std::nullopt, "tdm mp_nuked dm mp_array tdm",
                 {{"tdm", "mp_nuked"}, {"dm", "mp_array"}}},
        // Only spaces separate: a tab or an inner quote is part of its word.
        ReadCase{"TabsAndQuotesStayInTheirWords", "mp_a\tmp_b Silo", "g\"x", std::nullopt,
                 {{"", "mp_a\tmp_b"}, {"", "Silo"}, {"g\"x", ""}}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ExclusionRows, KnownWordsShowDisplayNamesAndUnknownOnesAsTheServerHeldThem)
{
    const ExclusionNames n = names();
    EXPECT_EQ(n.shown({"", "mp_nuked"}), (ExclusionRow{kAnyG, "Nuketown"}));
    EXPECT_EQ(n.shown({"dm", ""}), (ExclusionRow{"Free-for-All", kAnyM}));
    // Neither word is in the catalog, so both are shown unchanged. The row stays visible and can
    // still be deleted.
    EXPECT_EQ(n.shown({"gungame", "mp_custom"}), (ExclusionRow{"gungame", "mp_custom"}));
}

TEST(ExclusionRows, PickedNamesBecomeDvarNamesOrAreRefusedWithTheReason)
{
    struct Case {
        ExclusionRow row;
        std::optional<ExclusionWords> words;
        const char *why;
    };
    // Rows give the gametype first and the map second. A wildcard becomes an empty word, and an
    // unknown name is refused here although the same word read from the server would be shown.
    const Case cases[] = {
        {{kAnyG, "Nuketown"}, ExclusionWords{"", "mp_nuked"}, ""},
        {{"Team Deathmatch", kAnyM}, ExclusionWords{"tdm", ""}, ""},
        {{"Free-for-All", "Array"}, ExclusionWords{"dm", "mp_array"}, ""},
        {{kAnyG, kAnyM}, std::nullopt, "An exclusion needs a map, a gametype or both."},
        {{kAnyG, "mp_custom"}, std::nullopt, "The map catalog knows no map named 'mp_custom'."},
        {{"Gun Game", "Array"}, std::nullopt, "The gametype catalog knows no gametype named 'Gun Game'."},
        {{"Team Deathmatch", "Berlin Wall"}, std::nullopt,
         "This server does not play 'Berlin Wall': its map pack is taken out."},
    };
    const ExclusionNames n = names();
    for (const Case &c : cases) {
        // A fresh string for each case, so a reason left by a refusal cannot reach the next one.
        // An accepted row has to leave it empty.
        std::string why;
        EXPECT_EQ(n.picked(c.row, why), c.words) << c.row.gametype << " / " << c.row.map;
        EXPECT_EQ(why, c.why);
    }
}

struct ApplyCase {
    const char *name;
    Words words;
    // The values in the order maps, gametypes, pairs.
    ExclusionDvars values;
};

class ApplyExclusions : public ::testing::TestWithParam<ApplyCase> {};

TEST_P(ApplyExclusions, Values)
{
    const ApplyCase &c = GetParam();
    EXPECT_EQ(exclusionDvarValues(c.words), c.values);
}

// Rows are sorted into three values by which of their words are empty, and keep their order within
// each value. Two pairs become four words in a row, as in "tdm mp_nuked dm mp_array". A row with
// both words empty would exclude nothing and is skipped.
INSTANTIATE_TEST_SUITE_P(
    Cases, ApplyExclusions,
    ::testing::Values(
        ApplyCase{"EmptyListClearsAllThree", {}, {"", "", ""}},
        ApplyCase{"OneOfEachKind", {{"", "mp_nuked"}, {"dm", ""}, {"tdm", "mp_array"}},
                  {"mp_nuked", "dm", "tdm mp_array"}},
        ApplyCase{"SeveralJoinedBySingleSpaces",
                  {{"", "mp_nuked"}, {"", "mp_array"}, {"tdm", "mp_nuked"}, {"dm", "mp_array"}},
                  {"mp_nuked mp_array", "", "tdm mp_nuked dm mp_array"}},
        ApplyCase{"BothWildcardsSkipped", {{"", ""}}, {"", "", ""}}),
    [](const auto &info) { return std::string(info.param.name); });

// Words nobody touched go back exactly as the server held them: a word that
// is also a display name is no display name, a word with a tab or a quote is
// not dropped, and a map a ranked server takes out stays excluded.
TEST(ExclusionRoundTrip, WhatTheServerHeldIsWrittenBackAsItWas)
{
    // The pairs end in a single dm without a map. It forms no row, so it is the one word missing
    // from what is written back.
    const ExclusionDvars held{"Silo mp_a\tmp_b mp_berlinwall2 ^1mp_custom", "g\"x", "tdm mp_berlinwall2 dm"};
    const ExclusionDvars written = exclusionDvarValues(readExclusions(held.maps, held.gametypes, held.pairs));
    EXPECT_EQ(written, (ExclusionDvars{held.maps, held.gametypes, "tdm mp_berlinwall2"}));
}

struct CarryCase {
    const char *name;
    // What changed from before to edited is the administrator's work, and it is applied to now.
    // The result has to equal carried.
    Words before, edited, now, carried;
};

class CarryEdits : public ::testing::TestWithParam<CarryCase> {};

TEST_P(CarryEdits, OntoTheNewerList)
{
    const CarryCase &c = GetParam();
    EXPECT_EQ(carryEdits(c.before, c.edited, c.now), c.carried);
}

const ExclusionWords kNuked{"", "mp_nuked"}, kArray{"", "mp_array"}, kCracked{"", "mp_cracked"}, kTdm{"tdm", ""};

// In the deletion case mp_nuked was removed, so it also goes from the new list, while mp_array is
// not brought back because the server dropped it. In the repeated case one of two equal rows was
// deleted, so one of the new list's two remains. Where an addition is already held in other letter
// case, the server's spelling wins.
INSTANTIATE_TEST_SUITE_P(
    Cases, CarryEdits,
    ::testing::Values(
        CarryCase{"NoEditsTakeTheNewList", {kNuked}, {kNuked}, {kArray, kCracked}, {kArray, kCracked}},
        CarryCase{"AnAdditionStaysAfterTheNewList", {kNuked}, {kNuked, kTdm}, {kArray}, {kArray, kTdm}},
        CarryCase{"ADeletionTakesOutWhatTheNewListStillHolds", {kNuked, kArray}, {kArray}, {kNuked, kCracked},
                  {kCracked}},
        CarryCase{"ARepeatedRowIsCountedOneByOne", {kNuked, kNuked}, {kNuked}, {kNuked, kNuked, kArray},
                  {kNuked, kArray}},
        CarryCase{"AnAdditionTheNewListHoldsInAnyCaseIsNotDoubled", {}, {kArray}, {{"", "MP_ARRAY"}},
                  {{"", "MP_ARRAY"}}}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace vx::test
