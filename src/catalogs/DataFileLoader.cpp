#include "catalogs/DataFileLoader.h"

#include "platform/Alerts.h"
#include "platform/KeepFileAside.h"
#include "platform/Paths.h"
#include "platform/ReadFile.h"
#include "base/XmlReading.h"
#include "base/TextUtils.h"

#include <sys/stat.h>
#include <unistd.h>

#include <system_error>

namespace vx {

namespace fs = std::filesystem;

namespace {

// The user copy must not stay locked: the next refresh has to be able to
// replace it. Linux has no user-settable immutable flag.
void clearImmutableFlag([[maybe_unused]] const fs::path &path)
{
#if defined(__APPLE__) || defined(__FreeBSD__) || defined(__NetBSD__) || defined(__OpenBSD__)
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0 && (info.st_flags & UF_IMMUTABLE))
        ::chflags(path.c_str(), info.st_flags & ~UF_IMMUTABLE);
#endif
}

// Only a plain file of a bounded size is parsed: a pipe or a device at the
// user path must neither stall the load nor feed it without end.
struct LoadedDocument {
    ReadFileResult read;
    pugi::xml_parse_result parsed;
};

LoadedDocument loadDocument(pugi::xml_document &document, const fs::path &path)
{
    LoadedDocument loaded{readRegularFile(path, data_files::kMaxBytes), {}};
    if (loaded.read.ok())
        loaded.parsed = document.load_buffer(loaded.read.contents.data(), loaded.read.contents.size());
    return loaded;
}

// Why a document could not be had, as the alerts say it.
std::string whyUnreadable(const LoadedDocument &loaded)
{
    if (!loaded.read.ok())
        return loaded.read.error;
    return formatText("%@ (at byte %@)", loaded.parsed.description(), static_cast<long long>(loaded.parsed.offset));
}

} // namespace

namespace {

// Whether the permission bits grant `bits` (read or write, for the owner, the
// group and others) to this process; root ignores the bits, but a file nobody
// may use that way still counts as closed to it.
bool permitted(const fs::path &path, int access, mode_t owner, mode_t group, mode_t other)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || ::access(path.c_str(), access) != 0)
        return false;
    if (::geteuid() == 0)
        return (info.st_mode & (owner | group | other)) != 0;
    if (info.st_uid == ::geteuid())
        return (info.st_mode & owner) != 0;
    if (info.st_gid == ::getegid())
        return (info.st_mode & group) != 0;
    return (info.st_mode & other) != 0;
}

} // namespace

bool isWritableFile(const fs::path &path) { return permitted(path, W_OK, S_IWUSR, S_IWGRP, S_IWOTH); }

bool isReadableFile(const fs::path &path) { return permitted(path, R_OK, S_IRUSR, S_IRGRP, S_IROTH); }

DataFileLoader::DataFileLoader(Paths &paths, Alerts &alerts, std::function<void()> quit)
    : m_paths(paths), m_alerts(alerts), m_quit(std::move(quit))
{
}

fs::path DataFileLoader::userPath(const DataFile &file) { return m_paths.dataFolder() / file.userName; }

fs::path DataFileLoader::shippedPath(const DataFile &file) const
{
    return m_paths.resourcesFolder() / file.shippedName;
}

void DataFileLoader::copyShipped(const fs::path &shipped, const fs::path &user)
{
    std::error_code ignored;
    if (!fs::copy_file(shipped, user, ignored))
        return;
    // The copy carries the shipped copy's time, so the next load finds equal
    // times and keeps it until either side changes.
    fs::last_write_time(user, fs::last_write_time(shipped, ignored), ignored);
    // An installed shipped copy may be read-only; a read-only user copy would
    // never be refreshed again. Like every file the console writes for the
    // administrator, the copy is the administrator's alone.
    fs::permissions(user, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace, ignored);
    clearImmutableFlag(user);
}

void DataFileLoader::replaceUserCopy(const fs::path &shipped, const fs::path &user)
{
    std::error_code ignored;
    fs::remove(user, ignored);
    copyShipped(shipped, user);
}

DataFileLoader::Refresh DataFileLoader::refreshUserCopy(const DataFile &file)
{
    const fs::path user = userPath(file);
    const fs::path shipped = shippedPath(file);
    std::error_code ec;
    const bool haveUser = fs::exists(user, ec);
    const bool haveShipped = fs::exists(shipped, ec);

    if (!haveUser && !haveShipped)
        return Refresh::Missing;
    if (!haveUser) {
        copyShipped(shipped, user);
        return Refresh::Copied;
    }
    // A read-only copy is the administrator's to keep; one that cannot even
    // be read is as good as damaged.
    const bool unreadable = !isReadableFile(user);
    if (!haveShipped || (!unreadable && !isWritableFile(user)))
        return Refresh::Kept;

    const auto userTime = fs::last_write_time(user, ec);
    const auto shippedTime = fs::last_write_time(shipped, ec);
    bool replace = shippedTime > userTime;
    if (!replace && unreadable && file.requiredVersion) {
        replace = true;
        if (!keepBrokenCopyAside(file, "permission denied"))
            return Refresh::Kept;
    } else if (!replace && file.requiredVersion) {
        pugi::xml_document document;
        const LoadedDocument loaded = loadDocument(document, user);
        const bool broken = !loaded.read.ok() || !loaded.parsed;
        replace = broken || documentVersion(document) != file.requiredVersion;
        // A link to a device or a pipe holds nothing the administrator wrote.
        if (broken && loaded.read.status != ReadFileResult::Status::NotRegular &&
            !keepBrokenCopyAside(file, whyUnreadable(loaded)))
            return Refresh::Kept;
    }
    if (!replace)
        return Refresh::Kept;
    replaceUserCopy(shipped, user);
    return Refresh::Replaced;
}

std::unique_ptr<pugi::xml_document> DataFileLoader::open(const DataFile &file,
                                                         const std::function<void()> &beforeReading)
{
    if (refreshUserCopy(file) == Refresh::Missing) {
        m_alerts.showAlert(data_files::kMissingTitle, file.missingText);
        if (m_quit)
            m_quit();
        return nullptr;
    }
    if (beforeReading)
        beforeReading();
    auto document = std::make_unique<pugi::xml_document>();
    const LoadedDocument loaded = loadDocument(*document, userPath(file));
    if (!loaded.read.ok() || !loaded.parsed) {
        m_alerts.showAlert(data_files::kUnreadableTitle,
                           formatText("The file '%@' could not be read: %@.", file.userName, whyUnreadable(loaded)));
        return nullptr;
    }
    return document;
}

bool DataFileLoader::keepBrokenCopyAside(const DataFile &file, const std::string &why)
{
    const KeepAsideResult kept = keepUnreadableFileAside(userPath(file));
    if (kept.status == KeepAsideResult::Status::Kept)
        m_alerts.showAlert(data_files::kUnreadableTitle,
                           formatText("The file '%@' could not be read: %@. It was kept as '%@' and the shipped "
                                      "copy is used in its place.",
                                      file.userName, why, kept.keptName));
    else if (!kept.ok())
        m_alerts.showAlert(data_files::kUnreadableTitle,
                           formatText("The file '%@' could not be read: %@. It could not be kept aside (%@), so "
                                      "it was not replaced by the shipped copy.",
                                      file.userName, why, kept.error));
    return kept.ok();
}

} // namespace vx
