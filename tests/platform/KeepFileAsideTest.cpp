/*
 * Moves an unreadable file out of the way under a new name beside it and checks that no bytes are
 * lost on the way. The three outcomes are covered: kept, gone because there was no file, and
 * failed with the file left where it was.
 */
#include "platform/KeepFileAside.h"
#include "fakes/FileText.h"
#include "fakes/KeptNames.h"
#include "fakes/TempPaths.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

using Status = KeepAsideResult::Status;

TEST(KeepFileAside, RenamesNextToTheFileAndNeverOverAnEarlierOne)
{
    test::TempDir dir;
    const auto file = dir.path() / "Rotations.xml";
    test::writeFileText(file, "first");
    const auto first = keepUnreadableFileAside(file);
    ASSERT_EQ(first.status, Status::Kept) << first.error;
    EXPECT_TRUE(first.keptName.starts_with("Rotations.xml.unreadable-")) << first.keptName;
    // The original name must be free afterwards, which also lets the test write a second file
    // there.
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_EQ(test::readFileText(dir.path() / first.keptName), "first");

    // A second one within the same second gets "-2"; the first one's bytes stay.
    test::writeFileText(file, "second");
    const auto second = keepUnreadableFileAside(file);
    ASSERT_EQ(second.status, Status::Kept) << second.error;
    EXPECT_NE(second.keptName, first.keptName);
    EXPECT_EQ(test::readFileText(dir.path() / first.keptName), "first");
    EXPECT_EQ(test::readFileText(dir.path() / second.keptName), "second");
}

TEST(KeepFileAside, AMissingFileIsGoneAndATakenNameFailsLeavingTheFile)
{
    test::TempDir dir;
    const auto file = dir.path() / "Rotations.xml";
    EXPECT_EQ(keepUnreadableFileAside(file).status, Status::Gone);

    test::writeFileText(file, "bytes");
    // With the candidate names occupied, the only ways on would be to overwrite an earlier file or
    // to give up; giving up with a reason is expected.
    test::takeEveryKeptName(file);
    const auto result = keepUnreadableFileAside(file);
    EXPECT_EQ(result.status, Status::Failed);
    EXPECT_FALSE(result.error.empty());
    EXPECT_EQ(test::readFileText(file), "bytes");
}

} // namespace
} // namespace vx
