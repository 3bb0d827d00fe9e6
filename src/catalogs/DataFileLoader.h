#pragma once

#include "catalogs/DataFile.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <pugixml.hpp>

namespace vx {

class Alerts;
class Paths;

// Finds an XML data file for the catalogs: keeps the user copy in the data
// folder up to date with the shipped copy, then opens the user copy. An
// administrator may edit his copy: it stays until a later shipped copy comes.
class DataFileLoader final {
public:
    // `quit` ends the program; it runs after the missing-file alert.
    DataFileLoader(Paths &paths, Alerts &alerts, std::function<void()> quit);

    enum class Refresh {
        Missing,  // neither copy exists
        Copied,   // first start: the shipped copy was copied
        Replaced, // the user copy was older (or, for maps, of another version)
        Kept,     // the user copy is used as it is
    };

    // Brings the user copy up to date. Failures to delete, copy or unlock
    // are silent: opening the file reports what is left. A maps copy that
    // cannot be read is kept aside before the shipped copy replaces it, with
    // an alert naming the kept file; when it cannot be kept, it is not
    // replaced (an alert says so).
    Refresh refreshUserCopy(const DataFile &file);

    // Refreshes and parses the user copy. None after an alert: the missing-file
    // alert (then quit) or the parser's error.
    // `beforeReading` runs once the user copy is up to date, before it is read.
    std::unique_ptr<pugi::xml_document> open(const DataFile &file, const std::function<void()> &beforeReading = {});

    std::filesystem::path userPath(const DataFile &file);
    std::filesystem::path shippedPath(const DataFile &file) const;

private:
    void copyShipped(const std::filesystem::path &shipped, const std::filesystem::path &user);
    void replaceUserCopy(const std::filesystem::path &shipped, const std::filesystem::path &user);
    // False when the copy is still where it was and must not be replaced.
    bool keepBrokenCopyAside(const DataFile &file, const std::string &why);

    Paths &m_paths;
    Alerts &m_alerts;
    std::function<void()> m_quit;
};

// True when this process may change the file, going by its permission bits as
// well as by the system (a read-only copy counts as read-only even for root).
bool isWritableFile(const std::filesystem::path &path);
// The same for reading: a copy nobody may read counts as unreadable even for root.
bool isReadableFile(const std::filesystem::path &path);

} // namespace vx
