/*
 * Checks that saving a file either replaces it whole or leaves the old one untouched, with
 * permissions that do not depend on the umask. Folder listings show whether temporary files are
 * left behind. Two tests fork a child, one to have a save killed midway and one to get the process
 * id of a process that has ended, because whether a leftover may be removed depends on the id in
 * its name and on its age.
 */
#include "platform/AtomicSave.h"
#include "fakes/FileText.h"
#include "fakes/TempPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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
    // Counts the folder's entries: a leftover temporary file would make it 2.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST(AtomicSave, SetsRequestedModeWhateverTheUmask)
{
    test::TempDir dir;
    const auto file = dir.path() / "secret.plist";
    // An umask of 0 masks nothing, so any permission bit beyond 0600 would have to come from the
    // save itself.
    const mode_t old = ::umask(0);
    ASSERT_TRUE(saveFileAtomically(file, "x", std::filesystem::perms::owner_read | std::filesystem::perms::owner_write));
    ::umask(old);
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// Without a mode asked for, a saved file is its owner's alone even under an
// open umask: exports and lists hold players' addresses.
TEST(AtomicSave, AFileIsTheOwnersAloneByDefault)
{
    test::TempDir dir;
    const auto file = dir.path() / "actions.csv";
    const mode_t old = ::umask(0);
    // The result is kept and checked only after the umask is restored, since a failing ASSERT
    // returns from the test at once.
    const bool saved = bool(saveFileAtomically(file, "x"));
    ::umask(old);
    ASSERT_TRUE(saved);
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
    // Without write permission on the folder no new entry can be made in it, though the file can
    // still be read.
    std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    const IoResult result = saveFileAtomically(file, "new");
    // Permissions come back before the checks, as entries cannot be removed from a folder that is
    // not writable.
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

// Directory order is unspecified, so the names are sorted to let whole lists be compared.
std::vector<std::string> namesIn(const std::filesystem::path &folder)
{
    std::vector<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A save killed halfway (here by the file-size limit's signal) used to leave
// its temporary file for good; the next save of the same file removes it.
TEST(AtomicSave, NextSaveRemovesTheTemporaryFileOfAKilledSave)
{
    test::TempDir dir;
    const auto file = dir.path() / "out.txt";
    ASSERT_TRUE(saveFileAtomically(file, "old"));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child may write 1024 bytes per file and tries 4096, so the kernel raises SIGXFSZ
        // partway through the save.
        rlimit tight{1024, 1024};
        ::setrlimit(RLIMIT_FSIZE, &tight);
        // An ignored signal is inherited across fork and would turn the kill into an ordinary
        // write error, so the default action is set explicitly.
        std::signal(SIGXFSZ, SIG_DFL);
        (void)saveFileAtomically(file, std::string(4096, 'x'));
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    // Two names: out.txt and the leftover. Without the leftover, the next save would have nothing
    // to clean up and the test would prove nothing.
    ASSERT_EQ(namesIn(dir.path()).size(), 2u); // the killed save's file is left

    ASSERT_TRUE(saveFileAtomically(file, "new"));
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"out.txt"});
    EXPECT_EQ(readFileText(file), "new");
}

TEST(AtomicSave, OnlyStaleTemporaryFilesOfTheSameFileAreRemoved)
{
    test::TempDir dir;
    // The child exits at once and is waited for, because a process not yet reaped still holds its
    // id and would look alive.
    const pid_t gone = ::fork();
    ASSERT_GE(gone, 0);
    if (gone == 0)
        ::_exit(0);
    ::waitpid(gone, nullptr, 0);
    const std::string dead = std::to_string(gone);
    const std::string alive = std::to_string(::getpid());

    const std::vector<std::string> kept{
        "out.txt.tmp-" + alive + "-42",     // a save running now, in this or another process
        "other.txt.tmp-" + dead + "-1",     // another file's
        "out.txt.tmp-" + dead,              // not the name a save gives
        "out.txt.tmp-" + dead + "-1x",      //
        "out.txt.tmp-" + dead + "-1.bak",   //
        "xout.txt.tmp-" + dead + "-1",      //
        "out.txt.tmp-" + dead + "-7-link"}; // a link of a similar name below
    // The first goes because its process has ended. The second carries a living id and goes only
    // because it is made two hours old below.
    const std::vector<std::string> removed{"out.txt.tmp-" + dead + "-123456", "out.txt.tmp-" + alive + "-43"};
    for (const auto &name : kept)
        test::writeFileText(dir.path() / name, "x");
    for (const auto &name : removed)
        test::writeFileText(dir.path() / name, "x");
    // The link's own name fits the pattern and its id is dead, yet both it and the file it points
    // to must stay.
    std::filesystem::create_symlink(dir.path() / kept.back(), dir.path() / ("out.txt.tmp-" + dead + "-7"));
    // The owner's id may have been reused: age alone also makes a file stale.
    std::filesystem::last_write_time(dir.path() / removed[1],
                                     std::filesystem::file_time_type::clock::now() - std::chrono::hours(2));

    ASSERT_TRUE(saveFileAtomically(dir.path() / "out.txt", "new"));
    std::vector<std::string> expected = kept;
    expected.push_back("out.txt");
    expected.push_back("out.txt.tmp-" + dead + "-7");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(namesIn(dir.path()), expected);
}

} // namespace
} // namespace vx
