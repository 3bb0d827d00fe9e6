#include "platform/AtomicSave.h"
#include "fakes/FileText.h"
#include "fakes/TempPaths.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace vx {
namespace {

using test::readFileText;
using test::writeFileText;

TEST(AtomicSave, ReplacesContentsAndLeavesNoTemporaryFile)
{
    test::TempDir dir;
    const auto file = dir.path() / "out.txt";
    ASSERT_TRUE(saveFileAtomically(file, "first\n"));
    ASSERT_TRUE(saveFileAtomically(file, "second\n"));
    EXPECT_EQ(readFileText(file), "second\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST(AtomicSave, SetsRequestedModeWhateverTheUmask)
{
    test::TempDir dir;
    const auto file = dir.path() / "secret.plist";
    const mode_t old = ::umask(0);
    ASSERT_TRUE(saveFileAtomically(file, "x", std::filesystem::perms::owner_read | std::filesystem::perms::owner_write));
    ::umask(old);
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(AtomicSave, FailureLeavesTheOldFileAndSaysWhy)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only folders";
    test::TempDir dir;
    const auto file = dir.path() / "keep.txt";
    ASSERT_TRUE(saveFileAtomically(file, "old"));
    std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    const IoResult result = saveFileAtomically(file, "new");
    std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_all);
    EXPECT_FALSE(result);
    EXPECT_FALSE(result.error.empty());
    EXPECT_EQ(readFileText(file), "old");
}

TEST(AtomicSave, MissingFolderFails)
{
    test::TempDir dir;
    EXPECT_FALSE(saveFileAtomically(dir.path() / "no" / "such" / "file", "x"));
}

} // namespace
} // namespace vx
