#include "platform/ProcessSafety.h"

#include <csignal>
#include <sys/resource.h>

#if defined(__linux__)
#include <sys/prctl.h>
#endif

namespace vx {

void protectProcess()
{
    // Ignored, the write that crosses the limit returns EFBIG instead.
    std::signal(SIGXFSZ, SIG_IGN);

    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
#if defined(__linux__)
    // Also keeps a core handler that ignores the limit, and other users'
    // debuggers, away from the process's memory.
    ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
#endif
}

} // namespace vx
