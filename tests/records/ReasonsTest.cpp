// Reasons, their presets and the durations of temporary bans.
#include "fakes/MemoryPreferences.h"
#include "records/BanDuration.h"
#include "records/PlayerAction.h"
#include "records/ReasonPresets.h"

#include <gtest/gtest.h>

#include <tuple>

namespace vx::test {
namespace {

using Strings = std::vector<std::string>;

// An empty reason adds no argument at all. Double quotes inside a reason become single ones, so
// the "; quit" in the third case stays within the argument and can't start a second command; a
// line break becomes a space.
TEST(PlayerActionTest, CommandsCarryTheReasonAsOneQuotedArgument)
{
    struct Case {
        PlayerActionKind kind;
        const char *reason;
        const char *command;
    };
    const Case cases[] = {
        {PlayerActionKind::Kick, "", "clientkick 4"},
        {PlayerActionKind::Kick, "team killing", "clientkick 4 \"team killing\""},
        {PlayerActionKind::Ban, "say \"hi\"; quit", "banclient 4 \"say 'hi'; quit\""},
        {PlayerActionKind::TempBan, "line\nbreak", "tempbanclient 4 \"line break\""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(playerActionCommand(c.kind, "4", c.reason), c.command) << c.reason;
}

// The reason sheet names the players it is for; a name too long to read is
// cut on a character, not inside one.
TEST(PlayerActionTest, ThePromptNamesThePlayers)
{
    using Kind = PlayerActionKind;
    // The first character takes two bytes, so this is 61 characters in 62 bytes. The expected cut
    // at 41 bytes keeps 40 characters: that one and 39 of the x.
    const std::string longName = "\xc3\xa9" + std::string(60, 'x');
    // Up to three names are written out; with five, three are named and the other two become "2
    // more".
    const std::vector<std::tuple<Kind, std::vector<std::string>, std::string>> cases{
        {Kind::Kick, {}, "Kick the selected players."},
        {Kind::Kick, {"Bob"}, "Kick Bob."},
        {Kind::Ban, {"Bob", "Ann"}, "Ban Bob and Ann."},
        {Kind::TempBan, {"Bob", "Ann", "Cy"}, "Ban 3 players for a while: Bob, Ann and Cy."},
        {Kind::Ban, {"Bob", "Ann", "Cy", "Di", "Ed"}, "Ban 5 players: Bob, Ann, Cy and 2 more."},
        {Kind::Kick, {""}, "Kick (no name)."},
        {Kind::Kick, {longName}, "Kick " + longName.substr(0, 41) + "\u2026."},
    };
    for (const auto &[kind, names, expected] : cases)
        EXPECT_EQ(playerActionPrompt(kind, names), expected);
}

TEST(BanDurationTest, TheFreeFieldReadsNumbersAndUnits)
{
    // A bare number means minutes, so "90" is 5400 seconds, and parts add up: 1h 30min is 3600 +
    // 1800. Zero, signs, fractions and a unit without a number are refused. 11000 days is
    // 950400000 seconds, which fits the type easily, so its refusal shows an upper limit and not
    // an overflow.
    const std::pair<const char *, std::optional<std::int64_t>> cases[] = {
        {"90", 90 * 60},
        {"45s", 45},
        {"2 h", 7200},
        {"1h 30min", 5400},
        {"3 Days", 3 * 86400},
        {"1w", 604800},
        {"  10 m ", 600},
        {"", std::nullopt},
        {"0", std::nullopt},
        {"-5", std::nullopt},
        {"5 parsecs", std::nullopt},
        {"h", std::nullopt},
        {"1.5h", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"11000 days", std::nullopt},
    };
    for (const auto &[text, seconds] : cases)
        EXPECT_EQ(BanDuration::parse(text), seconds) << text;
    // Each preset's title must read back as its own seconds, so a title can be put in the free
    // field unchanged.
    for (const auto &preset : BanDuration::kPresets)
        EXPECT_EQ(BanDuration::parse(preset.title), preset.seconds) << preset.title;
}

TEST(BanDurationTest, TextsAndTheServersOwnBan)
{
    EXPECT_EQ(BanDuration::text(604800), "1 week");
    // Only the two largest units are shown: 183660 seconds is 2 days, 3 hours and 1 minute, and
    // the minute is dropped.
    EXPECT_EQ(BanDuration::text(2 * 86400 + 3 * 3600 + 60), "2 days 3 h");
    EXPECT_EQ(BanDuration::text(5400), "1 h 30 min");
    EXPECT_EQ(BanDuration::text(45), "45 s");

    // A missing or unreadable setting counts as 300 seconds, a day is cut to 3600, and a fraction
    // is dropped, not rounded.
    EXPECT_EQ(BanDuration::serverSeconds(std::nullopt), 300);
    EXPECT_EQ(BanDuration::serverSeconds(std::string("600")), 600);
    EXPECT_EQ(BanDuration::serverSeconds(std::string("86400")), 3600);
    EXPECT_EQ(BanDuration::serverSeconds(std::string("120.9")), 120);
    EXPECT_EQ(BanDuration::serverSeconds(std::string("junk")), 300);
    // The comparison is strict: a ban exactly as long as the server's own limit is left to the
    // server.
    EXPECT_TRUE(BanDuration::consoleKeeps(3601, 3600));
    EXPECT_FALSE(BanDuration::consoleKeeps(3600, 3600));
}

TEST(ReasonPresetsTest, TheLatestReasonComesFirstOnce)
{
    MemoryPreferences prefs;
    // Registered before the presets are read, so the list starts from the default text.
    prefs.registerDefaults({{ReasonPresets::kPreferenceKey, std::string(ReasonPresets::defaultText())}});
    ReasonPresets presets(prefs);
    EXPECT_EQ(presets.reasons().front(), "Cheating");

    // Spaces and the line break are trimmed before storing, and the empty reason further down
    // leaves the list as it was.
    presets.remember("  Team killing\n");
    presets.remember("Wall hack");
    presets.remember("");
    const Strings reasons = presets.reasons();
    EXPECT_EQ((Strings{reasons.begin(), reasons.begin() + 3}), (Strings{"Wall hack", "Team killing", "Cheating"}));
    // Remembering a reason must leave a single entry for it, whether or not the defaults already
    // held it.
    EXPECT_EQ(std::count(reasons.begin(), reasons.end(), "Team killing"), 1);

    // Thirty new reasons overfill the list; it stays at its maximum with the newest in front.
    for (int i = 0; i < 30; ++i)
        presets.remember("reason " + std::to_string(i));
    EXPECT_EQ(presets.reasons().size(), ReasonPresets::kMaximumCount);
    EXPECT_EQ(presets.reasons().front(), "reason 29");
}

} // namespace
} // namespace vx::test
