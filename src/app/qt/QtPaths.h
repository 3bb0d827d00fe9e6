#pragma once

#include "platform/Paths.h"

#include <mutex>

namespace vx {

// The data folder in the user's application-support folder (on Linux the
// generic data folder, usually ~/.local/share), the shipped resources next to
// the program, in its macOS bundle (Contents/Resources/resources) or in its
// installed share folder, and the login name.
// Construct after the QApplication: the program's own folder comes from it.
class QtPaths final : public Paths {
public:
    QtPaths();

    std::filesystem::path dataFolder() override;
    std::filesystem::path resourcesFolder() const override;
    std::string loginName() const override;

    static constexpr const char *kDataFolderName = "Vantorelix Console";

private:
    std::once_flag m_dataFolderOnce;
    std::filesystem::path m_dataFolder;
    std::filesystem::path m_resources;
    std::string m_loginName;
};

} // namespace vx
