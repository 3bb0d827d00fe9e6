#pragma once

#include "catalogs/DvarServer.h"
#include "fakes/FakeAlerts.h"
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

// A dvar cache with a scripted reply to each set.
class FakeDvarServer final : public DvarServer {
public:
    RConReply setDvar(const std::string &name, const std::string &value) override
    {
        sets.emplace_back(name, value);
        RConReply reply{RConResultSuccess, ""};
        if (!replies.empty()) {
            reply = replies.front();
            replies.pop_front();
        }
        if (reply.ok() && reply.text.empty() && dvars.count(name))
            dvars[name] = value;
        return reply;
    }
    void updateDvarFromServer(const std::string &name) override
    {
        rereads.push_back(name);
        dvars[name] = serverValues[name];
    }
    std::map<std::string, std::string> dvarList() const override { return dvars; }
    bool isRanked() const override { return ranked; }

    std::map<std::string, std::string> dvars;
    std::map<std::string, std::string> serverValues; // what a re-read finds
    std::deque<RConReply> replies;
    std::vector<std::pair<std::string, std::string>> sets;
    std::vector<std::string> rereads;
    bool ranked = false;
};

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
