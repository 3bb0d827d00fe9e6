#pragma once

#include "fakes/FakeAlerts.h"
#include "fakes/FakeServer.h"
#include "fakes/FileText.h"
#include "fakes/TempPaths.h"

#include <chrono>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace vx::test {

// A file time a whole number of seconds away from a fixed moment.
inline std::filesystem::file_time_type fileTime(int seconds)
{
    return std::filesystem::file_time_type(std::chrono::seconds(1'700'000'000 + seconds));
}

// Temporary paths whose resources folder is empty until a test writes to it.
class CatalogPaths {
public:
    CatalogPaths() { paths.setResourcesFolder(paths.root() / "resources"); }

    std::filesystem::path shipped(const std::string &name) const { return paths.resourcesFolder() / name; }
    std::filesystem::path user(const std::string &name) { return paths.dataFolder() / name; }

    TempPaths paths;
};

} // namespace vx::test
