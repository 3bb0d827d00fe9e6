/*
 * Finds the folders and the login name that the program works with. The resources folder and the
 * login name are looked up once, in the constructor, and the getters hand out the stored results.
 * The data folder is worked out, and created if need be, on the first request, since that step
 * touches the disk.
 */
#include "app/qt/QtPaths.h"

#include <QCoreApplication>
#include <QStandardPaths>

#include <pwd.h>
#include <unistd.h>

#include <system_error>
#include <vector>

namespace vx {

namespace {

std::filesystem::path toPath(const QString &path) { return std::filesystem::path(path.toStdU16String()); }

std::string accountName()
{
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd *found = nullptr;
    // A return of 0 with a null `found` means that the user has no entry, so both are checked.
    // pw_name points into `buffer`; returning it as a std::string copies it before the buffer
    // goes.
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_name)
        return found->pw_name;
    for (const char *variable : {"USER", "LOGNAME"}) {
        const QString value = qEnvironmentVariable(variable);
        if (!value.isEmpty())
            return value.toStdString();
    }
    return {};
}

std::filesystem::path findResources()
{
    std::error_code ec;
    const auto besideProgram = toPath(QCoreApplication::applicationDirPath()) / "resources";
    // With the error code passed in, a folder that is missing or cannot be read gives false
    // instead of throwing, and the search moves on.
    if (std::filesystem::is_directory(besideProgram, ec))
        return besideProgram;
#ifdef __APPLE__
    // In the application bundle: Contents/MacOS holds the program, Contents/Resources the data.
    const auto inBundle = toPath(QCoreApplication::applicationDirPath()).parent_path() / "Resources" / "resources";
    if (std::filesystem::is_directory(inBundle, ec))
        return inBundle;
#endif
    return VANTORELIX_INSTALLED_RESOURCES;
}

} // namespace

QtPaths::QtPaths() : m_resources(findResources()), m_loginName(accountName()) {}

std::filesystem::path QtPaths::dataFolder()
{
    // Concurrent first callers wait here until the path is set. Permissions change only when
    // create_directories reports a new folder; one that already exists keeps its mode.
    std::call_once(m_dataFolderOnce, [this] {
        m_dataFolder = toPath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)) / kDataFolderName;
        std::error_code ignored; // the file operations that follow report their own failures
        // The folder holds the records and the saved servers: the
        // administrator's alone when the console makes it.
        if (std::filesystem::create_directories(m_dataFolder, ignored))
            std::filesystem::permissions(m_dataFolder, std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::replace, ignored);
    });
    return m_dataFolder;
}

std::filesystem::path QtPaths::resourcesFolder() const { return m_resources; }

std::string QtPaths::loginName() const { return m_loginName; }

} // namespace vx
