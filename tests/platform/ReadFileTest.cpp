/*
 * Reads files through a function that takes a size limit and checks which paths it accepts. Plain
 * files and links to them come back byte for byte; anything else must give a status, a reason and
 * empty contents.
 */
#include "platform/ReadFile.h"
#include "fakes/FileText.h"
#include "fakes/TempPaths.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace vx {
namespace {

using Status = ReadFileResult::Status;

TEST(ReadFile, ReadsAPlainFileOrALinkToOne)
{
    test::TempDir dir;
    const auto file = dir.path() / "a.txt";
    // The length is given because the text holds a NUL: 5 bytes for "line\n", 1 for the NUL and 6
    // for "binary" make 12. That equals the limit used below, so the limit is inclusive.
    test::writeFileText(file, std::string("line\n\0binary", 12));
    std::filesystem::create_symlink(file, dir.path() / "link");
    for (const auto &path : {file, dir.path() / "link"}) {
        const auto read = readRegularFile(path, 12);
        ASSERT_TRUE(read.ok()) << read.error;
        EXPECT_EQ(read.contents, std::string("line\n\0binary", 12));
    }
    test::writeFileText(file, "");
    // An empty file is a successful read, even with a limit of 0.
    EXPECT_TRUE(readRegularFile(file, 0).ok());
}

// A pipe used to stall the program for good, a link to /dev/zero to read
// until memory ran out.
TEST(ReadFile, RefusesWhatIsNotAPlainFileOfBoundedSizeWithoutWaiting)
{
    test::TempDir dir;
    const auto fifo = dir.path() / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/zero", dir.path() / "zero");
    std::filesystem::create_symlink(dir.path() / "nowhere", dir.path() / "dangling");
    // One byte more than the limit of 12 used below.
    test::writeFileText(dir.path() / "big", std::string(13, 'x'));

    struct Case {
        std::filesystem::path path;
        Status status;
    };
    // A link is judged by its target: the one to /dev/zero is not regular, the dangling one is
    // missing. A path that runs through a plain file, as "big/under" does, also counts as missing.
    for (const Case &c : {Case{fifo, Status::NotRegular}, Case{dir.path() / "zero", Status::NotRegular},
                          Case{dir.path(), Status::NotRegular}, Case{dir.path() / "big", Status::TooLarge},
                          Case{dir.path() / "missing", Status::Missing}, Case{dir.path() / "dangling", Status::Missing},
                          Case{dir.path() / "big" / "under", Status::Missing}}) {
        const auto read = readRegularFile(c.path, 12);
        EXPECT_EQ(read.status, c.status) << c.path;
        EXPECT_FALSE(read.error.empty()) << c.path;
        EXPECT_TRUE(read.contents.empty()) << c.path;
    }
}

} // namespace
} // namespace vx
