/*
 * Feeds literal text to ConfigFileParser and checks both halves of its answer: the settings it
 * keeps, in file order, and the lines it skips, each with a number and a reason. Two helpers boil
 * a parse down to plain pairs and line numbers, so that one table can state what each form of line
 * gives. The tests after it check the full records, and the last one sends text from
 * ConfigFileWriter back through the parser.
 */
#include "config/ConfigFileParser.h"

#include "config/ConfigFileWriter.h"
#include "ConfigFixtures.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// Goes through parse(), which gives the kept settings alone. The values come out with the quotes
// they had in the file; taking those off is left to whoever sends them.
Pairs namesAndValues(std::string_view text)
{
    Pairs pairs;
    for (const auto &setting : ConfigFileParser::parse(text))
        pairs.emplace_back(setting.name, setting.value);
    return pairs;
}

// Goes through parseLines(), whose result also carries the skipped lines. Line numbers count from
// 1.
std::vector<std::size_t> skippedLines(std::string_view text)
{
    std::vector<std::size_t> lines;
    for (const auto &skipped : ConfigFileParser::parseLines(text).skipped)
        lines.push_back(skipped.line);
    return lines;
}

struct LineCase {
    const char *what;
    std::string text;
    Pairs expected;
    // Empty by default, so a case that leaves it out still asserts that nothing was skipped.
    // Comments and blank lines are passed over without a report.
    std::vector<std::size_t> skipped = {}; // the numbers of the lines skipped
};

// Adjacent rows often hold the two sides of one rule, so a change to the parser that mends one row
// should be checked against its neighbours.
TEST(ConfigFileParserTest, LineRules)
{
    const std::vector<LineCase> cases{
        {"a plain setting line keeps its quotes", "scr_tdm_scorelimit \"7500\"\n", {{"scr_tdm_scorelimit", "\"7500\""}}},
        {"the last line needs no line feed", "a \"1\"", {{"a", "\"1\""}}},
        {"the first of two lines for a name wins", "sv_maxclients \"18\"\nb \"2\"\nsv_maxclients \"12\"\n",
         {{"sv_maxclients", "\"18\""}, {"b", "\"2\""}}, {3}},
        {"names are compared with their case", "A \"1\"\na \"2\"\n", {{"A", "\"1\""}, {"a", "\"2\""}}},
        {"several spaces count as one", "a    \"1\"\n", {{"a", "\"1\""}}},
        {"a tab separates like a space", "a\t\"1\"\nset\tb\t \"2\"\n", {{"a", "\"1\""}, {"b", "\"2\""}}},
        {"blanks around the line are not part of it", "  \ta \"1\"  \t\n", {{"a", "\"1\""}}},
        // The engine reads a bare value as the rest of the line.
        {"a value without quotes", "set sv_maxclients 18\nseta g_gametype tdm\nsv_hostname My  Server \t\n",
         {{"sv_maxclients", "18"}, {"g_gametype", "tdm"}, {"sv_hostname", "My  Server"}}},
        {"a comment ends a value without quotes", "sv_maxclients 18 // the most\nb 2//x\n",
         {{"sv_maxclients", "18"}, {"b", "2"}}},
        {"a comment after a quoted value", "g_motd \"Hi // there\" // greeting \"x\"\n",
         {{"g_motd", "\"Hi // there\""}}},
        {"comments, also after blanks, and empty lines", "// a \"1\"\n  // b \"2\"\n\n \t \n", {}},
        // Kept whole, to be refused when sent, never cut at the first inner quote.
        {"inner quotes stay in the value", "g_motd \"It's \"great\"\ng_a \"a \"b\" c\"\nb \"1\" \"2\"\n",
         {{"g_motd", "\"It's \"great\""}, {"g_a", "\"a \"b\" c\""}, {"b", "\"1\" \"2\""}}},
        {"an escaped quote keeps its backslash", "a \"x\\\"y\"\n", {{"a", "\"x\\\"y\""}}},
        {"doubled end quotes pair up", "a \"\"quoted twice\"\"\nb \"\"\n", {{"a", "\"\"quoted twice\"\""}, {"b", "\"\""}}},
        {"set, seta and sets are the command, the next word the name",
         "set g_gametype \"tdm\"\nseta sv_hostname \"Mine\"\nsets g_motd \"Hi there\"\nSET scr_a \"1\"\n",
         {{"g_gametype", "\"tdm\""}, {"sv_hostname", "\"Mine\""}, {"g_motd", "\"Hi there\""}, {"scr_a", "\"1\""}}},
        {"a set line and a plain line name the same setting", "set a \"1\"\na \"2\"\n", {{"a", "\"1\""}}, {2}},
        {"only the whole word is the command", "setting \"1\"\nsetb 2\n", {{"setting", "\"1\""}, {"setb", "2"}}},
        {"Windows line endings", "a \"1\"\r\nb \"2\"\r\n", {{"a", "\"1\""}, {"b", "\"2\""}}},
        {"old Mac line endings", "a \"1\"\rb \"2\"", {{"a", "\"1\""}, {"b", "\"2\""}}},
        {"Unicode line and paragraph separators", "a \"1\"\u2028b \"2\"\u2029c \"3\"\u0085d \"4\"",
         {{"a", "\"1\""}, {"b", "\"2\""}, {"c", "\"3\""}, {"d", "\"4\""}}},
        {"a value with spaces", "g_motd \"Welcome to the server\"\n", {{"g_motd", "\"Welcome to the server\""}}},
        {"nothing at all", "", {}},
        // Lines that are neither a comment nor a setting that can be sent.
        {"a command word without a value", "map_rotate\nfast_restart // now\nb \"3\"\n", {{"b", "\"3\""}}, {1, 2}},
        {"set without a name, or with a value for a name", "set\nset // x\nset \"a b\"\nset a\n", {}, {1, 2, 3, 4}},
        {"an unclosed quote", "a \"1\nb \"3\"\n", {{"b", "\"3\""}}, {1}},
        {"text after the closing quote", "a \"1\" x\n", {}, {1}},
        {"a quote inside a value without quotes", "a b\"1\"\nc x\"\n", {}, {1, 2}},
        {"end quotes that do not pair up", "a \"x\"\"\nb \"\"\"\n", {}, {1, 2}},
        {"one word holding a quote", "a\"1\"\n", {}, {1}},
    };
    for (const auto &c : cases) {
        // All rows share the same two checks, so the trace is what tells which row failed.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(namesAndValues(c.text), c.expected);
        // Checked apart from the pairs, because a line that was dropped without a report would
        // leave the pairs just the same.
        EXPECT_EQ(skippedLines(c.text), c.skipped);
    }
}

TEST(ConfigFileParserTest, SkippedLinesSayWhy)
{
    const ConfigFileLines lines = ConfigFileParser::parseLines("sv_maxclients \"18\"\n"
                                                               "g_motd \"It's great\n"
                                                               "map_rotate\n"
                                                               "set SV_MAXCLIENTS 12\n"
                                                               "sv_maxclients 12\n");
    // An assertion that ends the test, since the indexing below would run past the end of a
    // shorter list.
    ASSERT_EQ(lines.skipped.size(), 3u);
    // The name is filled in although the line is no setting, so that a message can say which value
    // is meant. The text is the whole line without its break.
    EXPECT_EQ(lines.skipped[0], (ConfigSkippedLine{2, "g_motd \"It's great", "g_motd",
                                                   "The value's opening quote is never closed, so the value cannot be "
                                                   "sent as written.",
                                                   true}));
    // Only a value that cannot be sent is told at once; these are listed at the end.
    EXPECT_EQ(lines.skipped[1].name, "map_rotate");
    EXPECT_FALSE(lines.skipped[1].unsendableValue);
    EXPECT_EQ(lines.skipped[2], (ConfigSkippedLine{5, "sv_maxclients 12", "sv_maxclients",
                                                   "Line 1 sets 'sv_maxclients' already; only the first line for a "
                                                   "setting is sent.",
                                                   false}));
}

TEST(ConfigFileParserTest, SettingsComeInTheOrderOfTheirFirstLine)
{
    const auto settings = ConfigFileParser::parse("zeta \"1\"\r\nalpha \"2\"\r\n\r\nzeta \"3\"\r\n\tmid 4 \r\n");
    ASSERT_EQ(settings.size(), 3u);
    // After the name, the value and the line number comes the line as written: it keeps its outer
    // blanks, as mid shows with its tab and trailing space, though the value itself is trimmed.
    EXPECT_EQ(settings[0], (ConfigSetting{"zeta", "\"1\"", 1, "zeta \"1\""}));
    EXPECT_EQ(settings[1], (ConfigSetting{"alpha", "\"2\"", 2, "alpha \"2\""}));
    EXPECT_EQ(settings[2], (ConfigSetting{"mid", "4", 5, "\tmid 4 "})); // CR LF is one break
}

TEST(ConfigFileParserTest, AWrittenFileReadsBackItsSettingLines)
{
    // The group names two dvars, while the values passed to the writer below hold a third,
    // playlist_enabled, which belongs to no group and must be written all the same.
    const auto group = test::settingList("G", {{"One", "g_one"}, {"Two", "g_two"}});
    const std::string text = ConfigFileWriter::configFileText(
        {group}, {}, {{"g_one", "1"}, {"g_two", "two words"}, {"playlist_enabled", "1"}}, "today");
    // The values went in bare and come back quoted, so the writer adds the quotes. Equal lists
    // also show that its other lines, such as headings, are not taken for settings.
    EXPECT_EQ(namesAndValues(text),
              (Pairs{{"g_one", "\"1\""}, {"g_two", "\"two words\""}, {"playlist_enabled", "\"1\""}}));
}

} // namespace
} // namespace vx
