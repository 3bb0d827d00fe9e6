#include "platform/AtomicSave.h"
#include "platform/ProcessSafety.h"
#include "fakes/FileText.h"
#include "fakes/TempPaths.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#if defined(__linux__)
#include <sys/prctl.h>
#endif

namespace vx {
namespace {

// The exit code of a child that ran `body` after protectProcess(); -1 when it
// was killed by a signal.
int inProtectedChild(int (*body)(const std::filesystem::path &), const std::filesystem::path &folder)
{
    const pid_t child = ::fork();
    if (child == 0) {
        protectProcess();
        ::_exit(body(folder));
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// Past the file size limit the save fails with the system's reason and the
// old file stays, as on a full disk; the process lives on.
TEST(ProcessSafety, SavePastTheFileSizeLimitFailsInsteadOfKilling)
{
    test::TempDir dir;
    ASSERT_TRUE(saveFileAtomically(dir.path() / "out.txt", "old"));
    const int code = inProtectedChild(
        [](const std::filesystem::path &folder) {
            const rlimit tight{1024, 1024};
            ::setrlimit(RLIMIT_FSIZE, &tight);
            const IoResult result = saveFileAtomically(folder / "out.txt", std::string(4096, 'x'));
            if (result)
                return 2;
            return result.error.empty() ? 3 : 0;
        },
        dir.path());
    EXPECT_EQ(code, 0);
    EXPECT_EQ(test::readFileText(dir.path() / "out.txt"), "old");
}

TEST(ProcessSafety, NoCoreDump)
{
    test::TempDir dir;
    const int code = inProtectedChild(
        [](const std::filesystem::path &) {
            rlimit core{};
            ::getrlimit(RLIMIT_CORE, &core);
            if (core.rlim_cur != 0)
                return 2;
#if defined(__linux__)
            if (::prctl(PR_GET_DUMPABLE, 0, 0, 0, 0) != 0)
                return 3;
#endif
            return 0;
        },
        dir.path());
    EXPECT_EQ(code, 0);
}

} // namespace
} // namespace vx
