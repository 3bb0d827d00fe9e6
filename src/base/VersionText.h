#pragma once

#include "base/Version.h"

#include <string>

namespace vx {

// What --version prints and the About box shows: "vantorelix-rcon 0.1.0
// (commit 1a2b3c4d5e6f)". Every program takes it from the one header the
// build writes.
inline std::string versionText(const std::string &program)
{
    return program + " " + kVersion + " (commit " + kBuildCommit + ")";
}

} // namespace vx
