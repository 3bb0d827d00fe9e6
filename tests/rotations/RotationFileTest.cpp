// The rotation files: what is read from odd files and what is written.
#include "rotations/RotationFile.h"
#include "rotations/RotationTraits.h"

#include "fakes/FileText.h"
#include "fakes/TempPaths.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace vx::test {
namespace {

using MapFile = RotationFile<MapRotationTraits>;
using MessageFile = RotationFile<MessageRotationTraits>;

// Puts XML text or written sets into temporary files, reads them back and compares whole sets,
// statuses and exact output. This helper is the shared way in for files that must be readable: it
// saves the text, expects the status Read and hands back the rotations, even when that expectation
// has failed. The table runs odd but well-formed files through it. The tests after it cover files
// that cannot be read, the precise form of the output, and texts that must survive a write
// followed by a read.
MapFile::RotationSet readMaps(const TempDir &dir, const std::string &text)
{
    writeFileText(dir.path() / "r.xml", text);
    const auto read = MapFile::read(dir.path() / "r.xml");
    EXPECT_EQ(read.status, MapFile::ReadResult::Status::Read) << read.error;
    return read.rotations;
}

// One odd file and what it must read as. The description is printed when the comparison fails, to
// tell the cases apart.
struct ReadCase {
    const char *what;
    const char *xml;
    std::vector<MapRotation> expected;
};

class RotationReadTable : public ::testing::TestWithParam<ReadCase> {};

TEST_P(RotationReadTable, ReadsTheRotations)
{
    TempDir dir;
    const auto rotations = readMaps(dir, GetParam().xml);
    // The rotations are collected in the set's own order, so a case with several must list them by
    // name, as E before F below.
    std::vector<MapRotation> got;
    for (const auto &[name, rotation] : rotations)
        got.push_back(rotation);
    EXPECT_EQ(got, GetParam().expected) << GetParam().what;
}

// None of these oddities is an error. The set holds one rotation for each name, so the later
// Evening replaces the earlier one whole and its entries are not joined: B with H remains, A with
// G is gone. An entry that lacks a field is kept with that field empty, while an element of the
// other rotation kind yields no entry at all.
INSTANTIATE_TEST_SUITE_P(
    Files, RotationReadTable,
    ::testing::Values(
        ReadCase{"two rotations of one name: the second wins",
                 "<CoDMapRotation><version>1.0</version>"
                 "<MapRotation><name>Evening</name><Rotation><RotationInst><map>A</map><gametype>G</gametype>"
                 "</RotationInst></Rotation></MapRotation>"
                 "<MapRotation><name>Evening</name><Rotation><RotationInst><map>B</map><gametype>H</gametype>"
                 "</RotationInst></Rotation></MapRotation></CoDMapRotation>",
                 {{"Evening", {{"B", "H"}}}}},
        ReadCase{"nested anywhere, under a root of another name, no declaration",
                 "<Other><deep><MapRotation><name>N</name><Rotation><RotationInst><map>A</map>"
                 "<gametype>G</gametype></RotationInst></Rotation></MapRotation></deep></Other>",
                 {{"N", {{"A", "G"}}}}},
        ReadCase{"an empty Rotation element and none at all",
                 "<?xml version=\"1.0\"?><CoDMapRotation><MapRotation><name>E</name><Rotation/></MapRotation>"
                 "<MapRotation><name>F</name></MapRotation></CoDMapRotation>",
                 {{"E", {}}, {"F", {}}}},
        ReadCase{"the last of two map children; a missing field reads empty",
                 "<CoDMapRotation><MapRotation><name>N</name><Rotation><RotationInst><map>first</map>"
                 "<map>second</map><gametype>G</gametype></RotationInst><RotationInst><map>M</map>"
                 "</RotationInst></Rotation></MapRotation></CoDMapRotation>",
                 {{"N", {{"second", "G"}, {"M", ""}}}}},
        ReadCase{"message elements are not map entries",
                 "<CoDMapRotation><MapRotation><name>N</name><Rotation><MessageRotationInst><message>x</message>"
                 "</MessageRotationInst></Rotation></MapRotation></CoDMapRotation>",
                 {{"N", {}}}}));

TEST(RotationFile, MissingAndBrokenFilesReadNothing)
{
    TempDir dir;
    // A missing file has a status of its own, apart from one that is there but cannot be read, so
    // a caller can treat the two differently.
    EXPECT_EQ(MapFile::read(dir.path() / "none").status, MapFile::ReadResult::Status::Missing);
    // The elements are never closed, so the parser fails at the end of the text. The result then
    // carries an error and no partly read rotations.
    writeFileText(dir.path() / "bad", "<CoDMapRotation><MapRotation>");
    const auto read = MapFile::read(dir.path() / "bad");
    EXPECT_EQ(read.status, MapFile::ReadResult::Status::Unreadable);
    EXPECT_FALSE(read.error.empty());
    EXPECT_TRUE(read.rotations.empty());

    // A pipe where the file should be is refused at once instead of waiting for a writer.
    const auto fifo = dir.path() / "fifo";
    // An ASSERT, because without the pipe the next line would test a missing file instead.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(MapFile::read(fifo).status, MapFile::ReadResult::Status::Unreadable);
    // A directory exists but is no file to read, so it counts as unreadable and not as missing.
    EXPECT_EQ(MapFile::read(dir.path()).status, MapFile::ReadResult::Status::Unreadable);
}

TEST(RotationFile, WritesTheExactStructureSortedByNameWithoutCase)
{
    MapFile::RotationSet set;
    set["beta"] = {"beta", {{"Nuketown", "Team Deathmatch"}}};
    set["Alpha"] = {"Alpha", {}};
    set["gamma"] = {"gamma", {{"A", "G"}, {"B", "H"}}};
    // The names went in as beta, Alpha, gamma and come out sorted. The comparison covers the whole
    // text: no breaks or indents between elements, a single newline at the end, and an empty
    // rotation as one closed element.
    EXPECT_EQ(MapFile::write(set),
              "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
              "<CoDMapRotation xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
              "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\"><version>1.0</version>"
              "<MapRotation><name>Alpha</name><Rotation/></MapRotation>"
              "<MapRotation><name>beta</name><Rotation><RotationInst><map>Nuketown</map>"
              "<gametype>Team Deathmatch</gametype></RotationInst></Rotation></MapRotation>"
              "<MapRotation><name>gamma</name><Rotation><RotationInst><map>A</map><gametype>G</gametype>"
              "</RotationInst><RotationInst><map>B</map><gametype>H</gametype></RotationInst></Rotation>"
              "</MapRotation></CoDMapRotation>\n");
}

TEST(RotationFile, MessagesWithMarkupAndColourCodesSurviveAWriteAndARead)
{
    MessageFile::RotationSet set;
    // Holds characters that need escaping, a duration that is no number, and blanks at both ends
    // of a message.
    set["Night"] = {"Night", {{"^1a < b & \"c\" ^7", "abc"}, {"  spaced  ", "30"}}};
    TempDir dir;
    writeFileText(dir.path() / "m", MessageFile::write(set));
    const std::string text = readFileText(dir.path() / "m");
    EXPECT_NE(text.find("<MessageRotation><name>Night</name><Rotation><MessageRotationInst><message>"),
              std::string::npos);
    const auto read = MessageFile::read(dir.path() / "m");
    ASSERT_EQ(read.status, MessageFile::ReadResult::Status::Read);
    // Comparing whole sets checks the keys and the names inside the rotations along with the
    // messages.
    EXPECT_EQ(read.rotations, set);
    EXPECT_EQ(read.version, "1.0");
}

// Blanks alone are text: the rotation named by two blanks stays apart from
// the nameless one, and a message of one blank or a tab is no empty message.
TEST(RotationFile, TextsOfBlanksReadBackAsWritten)
{
    MessageFile::RotationSet set;
    set[""] = {"", {{"plain", "5"}}};
    // If the reader trimmed names, this key would fall together with the one above and the set
    // would come back with one rotation instead of two.
    set["  "] = {"  ", {{" ", "5"}, {"\t", " "}}};
    TempDir dir;
    writeFileText(dir.path() / "m", MessageFile::write(set));
    const auto read = MessageFile::read(dir.path() / "m");
    ASSERT_EQ(read.status, MessageFile::ReadResult::Status::Read);
    EXPECT_EQ(read.rotations, set);

    // Blanks between the elements of an indented file are no text of an entry.
    const auto indented = readMaps(dir, "<CoDMapRotation>\n  <MapRotation>\n    <name>N</name>\n    <Rotation>\n"
                                        "      <RotationInst><map>A</map><gametype>G</gametype></RotationInst>\n"
                                        "    </Rotation>\n  </MapRotation>\n</CoDMapRotation>\n");
    // The line breaks and indents around the elements leave no trace: one rotation with one entry,
    // and the name without blanks.
    EXPECT_EQ(indented, (MapFile::RotationSet{{"N", {"N", {{"A", "G"}}}}}));
}

} // namespace
} // namespace vx::test
