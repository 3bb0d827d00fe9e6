/*
 * Checks the reading of playlist files: which blocks of text become playlists or gametypes, how
 * entries are named and ordered, and what a failed load leaves behind. The first test hands text
 * straight to readPlaylistFile. The last one goes through CoDPlaylists with a real file on disk,
 * which it loads, removes and then replaces with a pipe.
 */
#include "CatalogFixtures.h"

#include "catalogs/CatalogData.h"
#include "catalogs/CoDPlaylists.h"
#include "catalogs/PlaylistFileReader.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace vx::test {
namespace {

// Both lists are compared for each text, so an empty one states that nothing of that kind may be
// read.
struct Case {
    const char *name;
    std::string file;
    // A playlist needs both a name and a description; without either it is dropped. Its number
    // becomes 0 when it cannot be parsed, and 7.9 becomes 7.
    std::vector<PlaylistInst> playlists;
    // A gametype needs only a name. Its second value comes from the opening line: the "gametype
    // dm" block has no script line and still gives "dm".
    std::vector<PlaylistGametypeInst> gametypes;
};

TEST(PlaylistFileReaderTest, BlocksAndTheirLines)
{
    // A block is stored when an empty line closes it, or when the text ends with a line feed. A
    // new opening line before that discards what was collected. Within a block a later name line
    // replaces the earlier one, so name english S without quotes empties the name and the block is
    // lost. A value runs from the first quote to one character before the end of the line, which
    // is why an unclosed "Search gives Searc.
    const Case cases[] = {
        {"a playlist with name and description",
         "playlist 4\nname english \"Search & Destroy\"\ndescription english \"One life.\"\nmp_array,sd,1\n\n",
         {{4, "Search & Destroy", "One life."}},
         {}},
        {"no description line", "playlist 4\nname english \"S&D\"\n\n", {}, {}},
        {"wagerentry drops the playlist, whatever follows",
         "playlist 26\nname english \"OIC\"\nwagerentry 10\ndescription english \"x\"\n\n", {}, {}},
        {"wagerbet without a space", "playlist 27\nname english \"a\"\ndescription english \"b\"\nwagerbet10\n\n", {}, {}},
        {"a gametype block", "gametype tdm\nname english \"Team Deathmatch\"\nscript tdm\nteambased\n\n",
         {},
         {{"Team Deathmatch", "tdm"}}},
        {"a gametype without a name", "gametype tdm\nscript tdm\n\n", {}, {}},
        {"a description in a gametype block is skipped",
         "gametype dm\nname english \"FFA\"\ndescription english \"d\"\n\n",
         {},
         {{"FFA", "dm"}}},
        {"two blocks without an empty line lose the first",
         "gametype dm\nname english \"FFA\"\nplaylist 2\nname english \"P\"\ndescription english \"D\"\n\n",
         {{2, "P", "D"}},
         {}},
        {"the last block needs a final line feed", "playlist 1\nname english \"P\"\ndescription english \"D\"", {}, {}},
        {"with it the block is kept", "playlist 1\nname english \"P\"\ndescription english \"D\"\n", {{1, "P", "D"}}, {}},
        {"names outside a block are skipped", "name english \"Lost\"\n\n", {}, {}},
        {"descriptions are cleaned",
         "playlist 3\nname english \"P\"\ndescription english \"Two  teams\\nfight   hard \"\n\n",
         {{3, "P", "Two teams fight hard"}},
         {}},
        {"a bare gametype line opens nothing", "gametype \nname english \"X\"\n\n", {}, {}},
        {"carriage returns and indentation do not matter",
         "  playlist 5\r\n\tname english \"P\"\r\n description english \"D\"  \r\n\r\n",
         {{5, "P", "D"}},
         {}},
        {"a number that does not parse leaves 0, a fraction is cut",
         "playlist x\nname english \"A\"\ndescription english \"D\"\n\nplaylist 7.9\nname english \"B\"\n"
         "description english \"D\"\n\n",
         {{0, "A", "D"}, {7, "B", "D"}},
         {}},
        {"a number far too long to parse leaves 0",
         "playlist " + std::string(35000, '9') + "\nname english \"A\"\ndescription english \"D\"\n\n",
         {{0, "A", "D"}},
         {}},
        {"runs of spaces separate words", "gametype   sd\nname english \"S\"\n\n", {}, {{"S", "sd"}}},
        {"a line without a quoted value gives the empty text",
         "gametype sd\nname english \"S\"\nname english S\n\ngametype dm\nname english \"D\"\nname english \"\n\n",
         {},
         {}},
        {"an unclosed quote loses its last character", "gametype sd\nname english \"Search\n\n", {}, {{"Searc", "sd"}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto contents = readPlaylistFile(c.file);
        // The order of the entries counts too, as in the case that expects number 0 before number
        // 7.
        EXPECT_EQ(contents.playlists, c.playlists);
        EXPECT_EQ(contents.gametypes, c.gametypes);
    }
}

TEST(PlaylistFileReaderTest, UniqueNamesAndOrder)
{
    // The number is part of the name, so two playlists with the same title can still be told
    // apart.
    EXPECT_EQ((PlaylistInst{12, "Hardcore Team Deathmatch", "d"}.uniqueName()), "Hardcore Team Deathmatch (id=12)");
    const PlaylistGametypeInst tdm{"Team Deathmatch", "tdm"};
    EXPECT_EQ(tdm.uniqueName(), "Team Deathmatch (tdm)");
    // 'Z' (90) comes before 'a' (97), so "Zoo" is the smaller one; ignoring case would turn this
    // round. The script names "z" and "a" would also give the opposite order, so the name decides
    // first.
    EXPECT_LT((PlaylistGametypeInst{"Zoo", "z"}.compare({"alpha", "a"})), 0); // by character codes
    EXPECT_EQ(tdm.compare(tdm), 0);
}

TEST(PlaylistFileReaderTest, AnUnreadableFileShowsTheErrorAndLeavesBothListsEmpty)
{
    CatalogPaths dirs;
    FakeAlerts alerts;
    CatalogData data(dirs.paths, alerts, [] {});
    CoDPlaylists playlists(data);
    writeFileText(dirs.shipped("playlists_mp.info"), "playlist 1\nname english \"P\"\ndescription english \"D\"\n");
    // A successful load comes first on purpose: the list then holds one entry, and finding it
    // empty after the failure shows that old entries are not kept.
    ASSERT_TRUE(playlists.loadPlaylists());
    EXPECT_EQ(playlists.playlistList().size(), 1u);

    // Without the shipped file the load fails at once; there is no user copy to fall back on as
    // with the other data files.
    std::filesystem::remove(dirs.shipped("playlists_mp.info"));
    EXPECT_FALSE(playlists.loadPlaylists());
    EXPECT_TRUE(playlists.playlistList().empty());
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_NE(alerts.shown[0].text.find("playlists_mp.info"), std::string::npos);

    // A pipe used to stall the connect for good.
    ASSERT_EQ(::mkfifo(dirs.shipped("playlists_mp.info").c_str(), 0600), 0);
    EXPECT_FALSE(playlists.loadPlaylists());
    // The alerts were not cleared, so the second entry belongs to the pipe.
    ASSERT_EQ(alerts.shown.size(), 2u);
    EXPECT_NE(alerts.shown[1].text.find("not a regular file"), std::string::npos) << alerts.shown[1].text;
}

} // namespace
} // namespace vx::test
