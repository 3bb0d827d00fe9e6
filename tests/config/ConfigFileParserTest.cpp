#include "config/ConfigFileParser.h"

#include "config/ConfigFileWriter.h"
#include "ConfigFixtures.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

Pairs namesAndValues(std::string_view text)
{
    Pairs pairs;
    for (const auto &setting : ConfigFileParser::parse(text))
        pairs.emplace_back(setting.name, setting.value);
    return pairs;
}

struct LineCase {
    const char *what;
    std::string text;
    Pairs expected;
};

TEST(ConfigFileParserTest, LineRules)
{
    const std::vector<LineCase> cases{
        {"a plain setting line keeps its quotes", "scr_tdm_scorelimit \"7500\"\n", {{"scr_tdm_scorelimit", "\"7500\""}}},
        {"the last line needs no line feed", "a \"1\"", {{"a", "\"1\""}}},
        {"the first of two lines for a name wins", "sv_maxclients \"18\"\nb \"2\"\nsv_maxclients \"12\"\n",
         {{"sv_maxclients", "\"18\""}, {"b", "\"2\""}}},
        {"names are compared with their case", "A \"1\"\na \"2\"\n", {{"A", "\"1\""}, {"a", "\"2\""}}},
        {"two quoted strings: skipped", "a \"1\" \"2\"\nb \"3\"\n", {{"b", "\"3\""}}},
        {"no quoted string: skipped", "a 1\nb \"3\"\n", {{"b", "\"3\""}}},
        {"an unfinished quote: skipped", "a \"1\nb \"3\"\n", {{"b", "\"3\""}}},
        {"a tab separates nothing", "a\t\"1\"\nb \"3\"\n", {{"b", "\"3\""}}},
        {"one word only: skipped", "a\"1\"\n", {}},
        {"several spaces count as one", "a    \"1\"\n", {{"a", "\"1\""}}},
        {"a comment only at the start of the line", "// a \"1\"\n  // b \"2\"\n", {{"//", "\"2\""}}},
        {"whatever comes first is the name", "g_gametype sv \"tdm\"\n", {{"g_gametype", "\"tdm\""}}},
        // Every such line used to become one setting named "set".
        {"set, seta and sets are the command, the next word the name",
         "set g_gametype \"tdm\"\nseta sv_hostname \"Mine\"\nsets g_motd \"Hi there\"\nSET scr_a \"1\"\n",
         {{"g_gametype", "\"tdm\""}, {"sv_hostname", "\"Mine\""}, {"g_motd", "\"Hi there\""}, {"scr_a", "\"1\""}}},
        {"a set line and a plain line name the same setting", "set a \"1\"\na \"2\"\n", {{"a", "\"1\""}}},
        {"set alone: skipped", "set\nset \"1\"\nb \"3\"\n", {{"b", "\"3\""}}},
        {"set with only a name: skipped", "set a\nset a \"\nset b\"1\"\nc \"3\"\n", {{"c", "\"3\""}}},
        {"set with a value where the name should be: skipped", "set \"a b\"\nc \"3\"\n", {{"c", "\"3\""}}},
        {"only the whole word is the command", "setting \"1\"\nsetb x \"2\"\n", {{"setting", "\"1\""}, {"setb", "\"2\""}}},
        {"the command word needs a space after it", "set\ta \"1\"\n", {{"set\ta", "\"1\""}}},
        {"Windows line endings", "a \"1\"\r\nb \"2\"\r\n", {{"a", "\"1\""}, {"b", "\"2\""}}},
        {"old Mac line endings", "a \"1\"\rb \"2\"", {{"a", "\"1\""}, {"b", "\"2\""}}},
        {"Unicode line and paragraph separators", "a \"1\"\u2028b \"2\"\u2029c \"3\"\u0085d \"4\"",
         {{"a", "\"1\""}, {"b", "\"2\""}, {"c", "\"3\""}, {"d", "\"4\""}}},
        {"an empty value", "a \"\"\n", {{"a", "\"\""}}},
        {"an escaped quote loses its backslash", "a \"x\\\"y\"\n", {{"a", "\"x\"y\""}}},
        {"a value with spaces", "g_motd \"Welcome to the server\"\n", {{"g_motd", "\"Welcome to the server\""}}},
        {"nothing at all", "", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(namesAndValues(c.text), c.expected);
    }
}

TEST(ConfigFileParserTest, SettingsComeInTheOrderOfTheirFirstLine)
{
    const auto settings = ConfigFileParser::parse("zeta \"1\"\r\nalpha \"2\"\r\n\r\nzeta \"3\"\r\nmid \"4\"\r\n");
    ASSERT_EQ(settings.size(), 3u);
    EXPECT_EQ(settings[0], (ConfigSetting{"zeta", "\"1\"", 1}));
    EXPECT_EQ(settings[1], (ConfigSetting{"alpha", "\"2\"", 3}));
    EXPECT_EQ(settings[2], (ConfigSetting{"mid", "\"4\"", 9})); // CR LF counts as two breaks
}

TEST(ConfigFileParserTest, AWrittenFileReadsBackItsSettingLines)
{
    const auto group = test::settingList("G", {{"One", "g_one"}, {"Two", "g_two"}});
    const std::string text = ConfigFileWriter::configFileText(
        {group}, {}, {{"g_one", "1"}, {"g_two", "two words"}, {"playlist_enabled", "1"}}, "today");
    EXPECT_EQ(namesAndValues(text),
              (Pairs{{"g_one", "\"1\""}, {"g_two", "\"two words\""}, {"playlist_enabled", "\"1\""}}));
}

} // namespace
} // namespace vx
