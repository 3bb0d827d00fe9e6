/*
 * Runs the text helpers over tables of literal input and expected output. Stripping of color codes
 * gets a second check: a slow reference, itself held to the same table, is compared with the real
 * function on random text. The two quoting helpers are tied together as well, since what
 * quotedArgument builds is read back by quotedStrings. The formatting cases come before the line
 * writers, which are checked on a stream and on a string.
 */
#include "base/TextUtils.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>

namespace vx {
namespace {

// Expected parts include their surrounding double quotes, so a quoted empty text is two characters
// long and differs from finding no part at all.
struct QuotedCase {
    const char *name;
    std::string text;
    std::vector<std::string> expected;
};

TEST(QuotedStrings, Cases)
{
    // Raw literals keep the backslash in the input. In the escaped cases the result loses the
    // backslash but keeps the quote, and that quote does not end the part. The no-break space
    // literal is split in two because the letter a after \xA0 would otherwise be read as another
    // hex digit.
    const QuotedCase cases[] = {
        {"dvar reply", R"("g_gametype" is: "tdm^7" default: "dm^7")", {R"("g_gametype")", R"("tdm^7")", R"("dm^7")"}},
        {"no quotes", "Unknown command", {}},
        {"empty text", "", {}},
        {"only white space", " \t\n ", {}},
        {"single unmatched quote", R"(abc "def)", {}},
        {"two adjacent quotes", R"("")", {R"("")"}},
        {"all white inside", "\"  \t \"", {R"("")"}},
        {"white after opening quote dropped", "\"  a b\"", {R"("a b")"}},
        {"white before closing quote kept", "\"a  \"", {"\"a  \""}},
        {"escaped quote", R"("a\"b" "c")", {R"("a"b")", R"("c")"}},
        {"white after escaped quote dropped", R"("a\"  b")", {R"("a"b")"}},
        {"escaped quote then end", R"("a\")", {}},
        {"text between and around ignored", R"(x "one" y "two" z)", {R"("one")", R"("two")"}},
        {"line ends between", "\"one\"\r\n\"two\"\n", {R"("one")", R"("two")"}},
        {"no-break space after opening quote", "\"\xC2\xA0" "a\"", {R"("a")"}},
        {"multi-byte text kept", "\"caf\xC3\xA9\"", {"\"caf\xC3\xA9\""}},
        {"unfinished second", R"("a" "b)", {R"("a")"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(quotedStrings(c.text), c.expected) << c.name;
}

// Ten passes, digit 0 first, each removing every caret-digit pair of the text
// the previous pass left.
std::string stripByTenPasses(std::string text)
{
    // Digit order decides the result. With ^^10, pass 0 finds no pair, then pass 1 removes the
    // inner ^1 and leaves ^0, which stays because pass 0 is over. With ^^01, pass 0 leaves ^1 and
    // pass 1 removes it.
    for (char d = '0'; d <= '9'; ++d) {
        std::string next;
        for (std::size_t i = 0; i < text.size(); ++i) {
            // The extra increment skips the digit, and the loop's own increment moves past it.
            // Matching looks at the old text and not at next, so a pair formed by a removal is not
            // seen within the same pass: ^^11 becomes ^1. The size check lets a caret at the very
            // end be copied.
            if (text[i] == '^' && i + 1 < text.size() && text[i + 1] == d)
                ++i;
            else
                next += text[i];
        }
        text = std::move(next);
    }
    return text;
}

TEST(StripColorCodes, Cases)
{
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"plain", "plain"},
        {"^1Red^7", "Red"},
        {"in^3si^0de", "inside"},
        {"^a^Z^^", "^a^Z^^"},
        {"^^10", "^0"},   // removing ^1 joins a caret with a 0 whose pass has run
        {"^^01", ""},     // ...but a later digit's pass still sees the new pair
        {"^^11", "^1"},   // a pair made within a pass survives that pass
        {"^^^012", ""},   // each removal joins a pair whose pass is still to come
        {"^^^210", "^^10"},
        {"trailing^", "trailing^"},
        {"^9^8^7^6^5^4^3^2^1^0", ""},
        {"\xC3\xA9^2\xC3\xA9", "\xC3\xA9\xC3\xA9"},
    };
    for (const auto &[text, expected] : cases) {
        EXPECT_EQ(stringByStrippingColorCodes(text), expected) << text;
        // Holding the reference to the same handwritten answers is what makes it fit to judge the
        // random texts below.
        EXPECT_EQ(stripByTenPasses(text), expected) << text;
    }
}

TEST(StripColorCodes, MatchesTenPassesOnRandomText)
{
    // The fixed seed gives the generator the same sequence on each run, so a failing text can be
    // met again.
    std::mt19937 random(20240601);
    // Four of the fifteen characters are carets, which makes pairs, and pairs formed by removals,
    // frequent even in short texts.
    const std::string alphabet = "^^^^0123456789a";
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    std::uniform_int_distribution<std::size_t> length(0, 40);
    for (int i = 0; i < 20000; ++i) {
        std::string text(length(random), ' ');
        for (char &c : text)
            c = alphabet[pick(random)];
        ASSERT_EQ(stringByStrippingColorCodes(text), stripByTenPasses(text)) << text;
    }
}

TEST(StartsWithString, Cases)
{
    // An empty prefix matches nothing here, unlike the usual prefix test. The space ending the
    // first prefix also matters: the bare word without it is no match.
    struct Case {
        std::string text, prefix;
        bool expected;
    } const cases[] = {
        {"playlist_enabled 1", "playlist_enabled ", true},
        {"x playlist_enabled 1", "playlist_enabled ", false},
        {"playlist_enabled", "playlist_enabled ", false},
        {"anything", "", false},
        {"", "", false},
        {"abc", "abc", true},
        {"Abc", "abc", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(startsWithString(c.text, c.prefix), c.expected) << c.text << " / " << c.prefix;
}

TEST(QuotedArgument, NothingLeavesTheQuotes)
{
    // Inner double quotes turn into single ones and each line end into a space. Semicolons,
    // backslashes and color codes pass through unchanged.
    const struct {
        const char *text;
        const char *quoted;
    } cases[] = {
        {"meet at the flag", "\"meet at the flag\""},
        {"", "\"\""},
        {"meet at the flag; say hi", "\"meet at the flag; say hi\""},
        {"\"; quit; \"", "\"'; quit; '\""},
        {"a \\\" b", "\"a \\' b\""},
        {"line\nquit\r", "\"line quit \""},
        {"^1red ^7white", "\"^1red ^7white\""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const std::string quoted = quotedArgument(c.text);
        EXPECT_EQ(quoted, c.quoted);
        // Split as the engine splits: exactly one quoted part, no ';' outside it.
        EXPECT_EQ(quotedStrings(quoted).size(), 1u);
        // The search starts at 1 to pass the opening quote, so the next one found must be the last
        // character. For the empty argument that is index 1 of 2.
        EXPECT_EQ(quoted.find('"', 1), quoted.size() - 1);
    }
}

TEST(SortedKeys, CaseInsensitiveOrderAndValuesFollow)
{
    // Byte order, which the map itself uses, would put C before b and sv_Hostname before sv_fps.
    const std::map<std::string, int> dictionary{{"b", 2}, {"A", 1}, {"sv_Hostname", 4}, {"C", 3}, {"sv_fps", 5}};
    EXPECT_EQ(sortedKeys(dictionary), (std::vector<std::string>{"A", "b", "C", "sv_fps", "sv_Hostname"}));
    EXPECT_EQ(valuesSortedByKey(dictionary), (std::vector<int>{1, 2, 3, 5, 4}));
    EXPECT_TRUE(sortedKeys(std::map<std::string, int>{}).empty());
}

TEST(FormatText, Cases)
{
    EXPECT_EQ(formatText(""), "");
    EXPECT_EQ(formatText("Generated by Vantorelix (%@)", "1/2/24, 10:00"), "Generated by Vantorelix (1/2/24, 10:00)");
    EXPECT_EQ(formatText("setadmindvar %1$@ \"%2$@\"", "scr_dm_scorelimit", "150"),
              "setadmindvar scr_dm_scorelimit \"150\"");
    EXPECT_EQ(formatText("%2$@-%1$@", "a", "b"), "b-a");
    EXPECT_EQ(formatText("%1$s,%2$s,%3$s", "ID", "Name", "GUID"), "ID,Name,GUID");
    EXPECT_EQ(formatText("%@ (id=%@)", "TDM", 3), "TDM (id=3)");
    EXPECT_EQ(formatText("%d%% of %u", -5, 7u), "-5% of 7");
    // 2.25 is exact in binary, so it is a true tie and rounds to the even digit 2. The width of 5
    // is then filled with zeros.
    EXPECT_EQ(formatText("[%05.1f]", 2.25), "[002.2]");
    // Width and cut count characters, not bytes.
    EXPECT_EQ(formatText("[%1$-5.5s]", "\xC3\xA9t\xC3\xA9"), "[\xC3\xA9t\xC3\xA9  ]");
    // The precision cuts before the width pads, and a width works for %@ too, filling on the left
    // by default.
    EXPECT_EQ(formatText("[%-3.3s][%4@]", "abcdef", "x"), "[abc][   x]");
    // A positional piece built by formatting, as the player export does.
    EXPECT_EQ(formatText(formatText("%%%@$-%@.%@s", 2, 7, 7), "skip", "Ann"), "Ann    ");
    // A placeholder without an argument writes nothing, and a lone percent sign at the end is
    // kept.
    EXPECT_EQ(formatText("%@ and %@", "one"), "one and ");
    EXPECT_EQ(formatText("100%"), "100%");
}

TEST(LineWriters, WriteUtf8LinesToStreamAndBuffer)
{
    std::ostringstream stream;
    // writeFormat adds no line end, so the next call finishes the same line.
    writeFormat(stream, "%@=", "k\xC3\xA9");
    writeLineFormat(stream, "%d", 5);
    writeLineFormat(stream, "");
    writeLine(stream, "text");
    writeLine(stream);
    EXPECT_EQ(stream.str(), "k\xC3\xA9=5\n\ntext\n\n");

    std::string buffer;
    writeFormat(buffer, "%@ \"%@\"", "g_gametype", "tdm");
    writeLine(buffer);
    writeLineFormat(buffer, "// %@", "x");
    writeLine(buffer, "");
    EXPECT_EQ(buffer, "g_gametype \"tdm\"\n// x\n\n");
}

} // namespace
} // namespace vx
