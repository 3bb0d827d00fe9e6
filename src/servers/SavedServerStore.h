#pragma once

#include "platform/AtomicSave.h"
#include "servers/PasswordCrypto.h"
#include "servers/SavedServer.h"

#include <cstddef>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace vx {

class Alerts;
class FileWriter;
class Preferences;

// "SavedServers.plist": an XML property list whose top level maps each label
// to a dictionary of "host" and "port" strings and the encrypted "password".
class SavedServerStore final {
public:
    static constexpr const char *kFileName = "SavedServers.plist";
    static constexpr const char *kPassPhraseKey = "savedServersPassPhrase";
    static constexpr const char *kDefaultPassPhrase = "GrimTesaVun";
    static constexpr const char *kUnreadableTitle = "Saved Servers Could Not Be Read";
    // A list of saved servers is a few kilobytes; anything far larger or
    // nested deeper than an entry's dictionary is not one of ours.
    static constexpr std::size_t kMaxFileBytes = 4 * 1024 * 1024;
    static constexpr int kMaxNesting = 32;

    // The pass phrase is read from the preferences at every load and save.
    SavedServerStore(std::filesystem::path file, Preferences &preferences, std::string loginName,
                     FileWriter &writer, Alerts &alerts);

    // A missing file gives an empty list. A file that cannot be read in full
    // (not a plain file, too large, malformed, an entry that cannot be read)
    // gives what could be read, and stays on disk untouched until the next
    // save, which first keeps it aside. A password that does not decrypt
    // (another pass phrase or account) is missing from its entry, and its
    // stored bytes are written back by later saves until the entry gets a
    // new password, so the right pass phrase brings it back.
    SavedServerList load();
    // The load at start-up: as load(), and a file that could not be read in
    // full is named in an alert, so the short list does not look like all there is.
    SavedServerList loadAtStart();
    // Replaces the file whole, owner-only, atomically: a failed write leaves
    // the old file as it was. After a load that could not read the file in
    // full, the file is first renamed to "SavedServers.plist.unreadable-<date>"
    // and an alert says so; when that rename fails nothing is written.
    IoResult save(const SavedServerList &servers);

    const std::filesystem::path &file() const { return m_file; }

    // What a file holds: the entries, and the password bytes that did not
    // decrypt, by label.
    struct Contents {
        SavedServerList servers;
        std::map<std::string, Bytes> undecryptedPasswords;
        bool complete = true; // false when the file or one of its entries could not be read
    };

    static std::string toXml(const SavedServerList &servers, const std::string &passPhrase, const std::string &salt,
                             const std::map<std::string, Bytes> &keptPasswords = {});
    static Contents fromXml(const std::string &xml, const std::string &passPhrase, const std::string &salt);

private:
    std::string passPhrase() const;
    IoResult keepUnreadableFileAside();

    std::filesystem::path m_file;
    Preferences &m_preferences;
    std::string m_loginName;
    FileWriter &m_writer;
    Alerts &m_alerts;
    std::map<std::string, Bytes> m_undecryptedPasswords;
    bool m_unreadableOnDisk = false;
};

} // namespace vx
