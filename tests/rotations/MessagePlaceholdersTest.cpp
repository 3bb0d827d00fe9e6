// The placeholders of a message: what each becomes, what is left as written,
// and the say that carries the result.
#include "rotations/MessagePlaceholders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace vx::test {
namespace {

// Every fact is filled in, with one-digit month, day, hour and minute so that the padding of
// {time} and {date} shows.
MessageFacts fullFacts()
{
    MessageFacts facts;
    facts.map = "Nuketown";
    facts.nextMap = "Havana";
    facts.gametype = "Team Deathmatch";
    facts.players = "7";
    facts.maxPlayers = "18";
    facts.hostname = "^1Red ^7Base";
    facts.now = LocalDateTime{2026, 3, 9, 5, 7};
    facts.minutes = "5";
    return facts;
}

struct ReplaceCase {
    // Becomes the suffix of the generated test's name, so it must be unique in the table and hold
    // only letters, digits or underscores.
    const char *name;
    const char *typed;
    const char *sent;
};

class ReplacePlaceholders : public ::testing::TestWithParam<ReplaceCase> {};

TEST_P(ReplacePlaceholders, SendsTheFactsInPlaceOfTheNames)
{
    EXPECT_EQ(replacePlaceholders(GetParam().typed, fullFacts()), GetParam().sent);
}

// Names match by exact case, and a brace that does not enclose a name is copied through. In
// "{{map}}" only the inner pair is a placeholder, so the outer braces remain around the value.
INSTANTIATE_TEST_SUITE_P(
    Table, ReplacePlaceholders,
    ::testing::Values(
        ReplaceCase{"Map", "Now: {map}", "Now: Nuketown"}, ReplaceCase{"NextMap", "Next: {nextmap}", "Next: Havana"},
        ReplaceCase{"Gametype", "{gametype}", "Team Deathmatch"},
        ReplaceCase{"PlayersOfMax", "{players}/{maxplayers}", "7/18"},
        ReplaceCase{"HostnameColoursKept", "^3Welcome to {hostname}^3!", "^3Welcome to ^1Red ^7Base^3!"},
        ReplaceCase{"TimeAndDatePadded", "{time} on {date}", "05:07 on 2026-03-09"},
        ReplaceCase{"Minutes", "Restart in {minutes} min", "Restart in 5 min"},
        ReplaceCase{"Repeated", "{map}{map}", "NuketownNuketown"},
        ReplaceCase{"UnknownAsWritten", "{mapp} and {Map}", "{mapp} and {Map}"},
        ReplaceCase{"BracesThatAreNoName", "{} { map } {1} {map {ma-p} }{", "{} { map } {1} {map {ma-p} }{"},
        ReplaceCase{"DoubledBraceAroundAName", "{{map}}", "{Nuketown}"},
        ReplaceCase{"NoPlaceholders", "plain ^2text; \"quoted\"", "plain ^2text; \"quoted\""}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(MessagePlaceholders, AFactNotKnownLeavesItsNameAsWritten)
{
    // Default facts count as unknown, the clock time included, so {time} and {date} stay too.
    EXPECT_EQ(replacePlaceholders("{map} {players} {time} {date} {minutes}", MessageFacts{}),
              "{map} {players} {time} {date} {minutes}");
    MessageFacts facts;
    facts.map = "Nuketown";
    EXPECT_EQ(replacePlaceholders("{map} next {nextmap}", facts), "Nuketown next {nextmap}");
}

// Replacement is a single pass over the typed text; scanning the result again would give "Nuketown
// server on Nuketown".
TEST(MessagePlaceholders, AFactHoldingANameIsNotReplacedAgain)
{
    MessageFacts facts;
    facts.hostname = "{map} server";
    facts.map = "Nuketown";
    EXPECT_EQ(replacePlaceholders("{hostname} on {map}", facts), "{map} server on Nuketown");
}

TEST(MessagePlaceholders, TheEditorLearnsWhereEachNameIsAndWhichAreUnknown)
{
    // Each mention holds the offset of its opening brace, its length with both braces, the bare
    // name and whether it is known. {map} starts at 2 and is 5 long; {} is no mention at all.
    EXPECT_EQ(placeholderMentions("a {map} {nope} {} {x_1}"),
              (std::vector<PlaceholderMention>{
                  {2, 5, "map", true}, {8, 6, "nope", false}, {18, 5, "x_1", false}}));
    // Each unknown name is listed once, braces included, in the order first met.
    EXPECT_EQ(unknownPlaceholders("{nope} {map} {x} {nope}"), (std::vector<std::string>{"{nope}", "{x}"}));
    EXPECT_TRUE(unknownPlaceholders("{map} {nextmap} {gametype} {players} {maxplayers} {hostname} {time} {date} "
                                    "{minutes} {} {1}")
                    .empty());
}

// A host name or map name chosen to break out of the say stays one quoted
// argument: the safe form applies to the replaced text.
TEST(MessagePlaceholders, AFactWithQuotesOrSemicolonsStaysInsideTheSay)
{
    MessageFacts facts;
    facts.hostname = "x\"; quit; say \"y";
    // Double quotes in the fact turn into single ones, so the only double quotes left are the pair
    // around the argument. The semicolons stay, but inside it.
    EXPECT_EQ(sayCommandWithFacts("On {hostname}; hi", facts), "say \"On x'; quit; say 'y; hi\"");
}

TEST(MessagePlaceholders, AWarningSaysItsMinutesLeft)
{
    // facts.minutes is left unset: the 1 passed to the call fills {minutes}.
    MessageFacts facts;
    facts.map = "Nuketown";
    EXPECT_EQ(warningSayCommand("Restart of {map} in {minutes} min", facts, 1),
              "say \"Restart of Nuketown in 1 min\"");
}

TEST(MessagePlaceholders, LocalTimeFollowsTheSystemZone)
{
    const char *old = std::getenv("TZ");
    // Copied before setenv, which may invalidate the pointer getenv returned.
    const std::string saved = old ? old : "";
    setenv("TZ", "UTC-2", 1); // two hours east of UTC
    // Makes the C library take up the changed TZ now.
    tzset();
    // 2026-12-19 23:30 UTC is already the 20th there.
    const auto when = std::chrono::sys_days{std::chrono::year{2026} / 12 / 19} + std::chrono::hours{23} +
                      std::chrono::minutes{30};
    // 23:30 plus two hours is 01:30 on the next day. EXPECT lets the test go on to restore the
    // zone even on a mismatch.
    EXPECT_EQ(localDateTime(when), (LocalDateTime{2026, 12, 20, 1, 30}));
    // TZ is process-wide, so later tests would inherit the change. An unset variable is removed
    // again rather than set empty, which is a different setting.
    if (old)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

} // namespace
} // namespace vx::test
