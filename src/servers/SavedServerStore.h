#pragma once

#include "platform/AtomicSave.h"
#include "servers/SavedServer.h"

#include <filesystem>
#include <string>

namespace vx {

class Preferences;

// "SavedServers.plist": an XML property list whose top level maps each label
// to a dictionary of "host" and "port" strings and the encrypted "password".
class SavedServerStore final {
public:
    static constexpr const char *kFileName = "SavedServers.plist";
    static constexpr const char *kPassPhraseKey = "savedServersPassPhrase";
    static constexpr const char *kDefaultPassPhrase = "GrimTesaVun";

    // The pass phrase is read from the preferences at every load and save.
    SavedServerStore(std::filesystem::path file, Preferences &preferences, std::string loginName);

    // A missing, unreadable or malformed file gives an empty list; it stays on
    // disk untouched until the next save replaces it.
    SavedServerList load() const;
    // Replaces the file whole, owner-only, atomically: a failed write leaves
    // the old file as it was.
    IoResult save(const SavedServerList &servers) const;

    const std::filesystem::path &file() const { return m_file; }

    static std::string toXml(const SavedServerList &servers, const std::string &passPhrase, const std::string &salt);
    static SavedServerList fromXml(const std::string &xml, const std::string &passPhrase, const std::string &salt);

private:
    std::string passPhrase() const;

    std::filesystem::path m_file;
    Preferences &m_preferences;
    std::string m_loginName;
};

} // namespace vx
