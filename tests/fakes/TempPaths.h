/*
 * Stands in for the platform's paths so a test reads and writes only inside a folder of its own.
 * TempPaths answers each query from three members: a TempDir owned for its whole life, a resources
 * folder and a login name. The data folder is made on request, and the whole tree goes when the
 * TempPaths object does.
 */
#pragma once

#include "platform/Paths.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace vx::test {

// A fresh temporary folder per fixture, removed again with it.
class TempDir {
public:
    TempDir()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "vantorelix-test-XXXXXX").string();
        if (char *made = ::mkdtemp(pattern.data()))
            m_path = made;
    }
    ~TempDir()
    {
        std::error_code ec;
        // Owner rights come back first: a test that made the folder read-only would otherwise keep
        // remove_all from emptying it. The error code keeps both calls from throwing out of a
        // destructor.
        std::filesystem::permissions(m_path, std::filesystem::perms::owner_all, ec);
        std::filesystem::remove_all(m_path, ec);
    }
    // A copy would remove the same folder a second time, while the other object still used it.
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;

    const std::filesystem::path &path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

// Paths inside a temporary folder: data/ is the data folder, resources come
// from the source tree unless a test points them elsewhere.
class TempPaths final : public Paths {
public:
    explicit TempPaths(std::filesystem::path resources = VANTORELIX_SOURCE_RESOURCES, std::string login = "tester")
        : m_resources(std::move(resources)), m_login(std::move(login))
    {
    }

    std::filesystem::path dataFolder() override
    {
        const auto folder = m_dir.path() / "data" / "Vantorelix Console";
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        return folder;
    }
    std::filesystem::path resourcesFolder() const override { return m_resources; }
    std::string loginName() const override { return m_login; }

    void setResourcesFolder(std::filesystem::path p) { m_resources = std::move(p); }
    void setLoginName(std::string login) { m_login = std::move(login); }
    const std::filesystem::path &root() const { return m_dir.path(); }

private:
    TempDir m_dir;
    std::filesystem::path m_resources;
    std::string m_login;
};

} // namespace vx::test
