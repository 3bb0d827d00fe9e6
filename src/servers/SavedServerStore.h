#pragma once

#include "base/Observers.h"
#include "platform/AtomicSave.h"
#include "servers/PasswordCrypto.h"
#include "servers/SavedServer.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

namespace vx {

class Alerts;
class FileWriter;
class PasswordVault;
class Preferences;

// "SavedServers.plist": an XML property list whose top level maps each label
// to a dictionary of "host" and "port" strings and the encrypted "password".
// With a password vault (the system keyring) and the keyring preference on,
// an entry's password lives in the vault instead: the entry has no
// "password" and "PasswordInKeyring" is true, so a reader that knows nothing
// of the keyring sees an entry without a password. A password goes into the
// file, encrypted, until the vault has confirmed it holds it; it is never
// written in clear.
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

    // The preference "Keep saved passwords in the system keyring".
    static constexpr const char *kKeyringKey = "keepSavedPasswordsInKeyring";
    static constexpr const char *kKeyringPreferenceTitle = "Keep saved passwords in the system keyring";
    static constexpr const char *kInKeyringEntryKey = "PasswordInKeyring";
    static constexpr const char *kKeyringUnavailableTitle = "System Keyring Not Available";
    static constexpr const char *kMoveIntoKeyringTitle = "Move Saved Passwords to the System Keyring";
    static constexpr const char *kMoveOutOfKeyringTitle = "Move Saved Passwords Out of the System Keyring";
    // The key read once to learn whether the keyring answers.
    static constexpr const char *kKeyringCheckKey = "(keyring check)";

    // The pass phrase and the keyring preference are read from the
    // preferences at every load and save. Without a vault the passwords stay
    // in the file and entries whose password is in the keyring load without one.
    SavedServerStore(std::filesystem::path file, Preferences &preferences, std::string loginName,
                     FileWriter &writer, Alerts &alerts, PasswordVault *vault = nullptr);
    ~SavedServerStore();
    SavedServerStore(const SavedServerStore &) = delete;
    SavedServerStore &operator=(const SavedServerStore &) = delete;

    // The name a saved server's password has in the keyring: its label and address.
    static std::string keyringKey(const std::string &label, const SavedServer &server);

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
    // Then, with a vault, the passwords are put where the keyring
    // preference says, after a question (keyringPreferenceChanged).
    SavedServerList loadAtStart();
    // Replaces the file whole, owner-only, atomically: a failed write leaves
    // the old file as it was. After a load that could not read the file in
    // full, the file is first renamed to "SavedServers.plist.unreadable-<date>"
    // and an alert says so; when that rename fails nothing is written.
    // With the keyring preference on and a keyring that answers, new
    // passwords go into it, and the file is written again once it has them.
    IoResult save(const SavedServerList &servers);

    // A password the load found in the keyring, once the keyring has given
    // it, for an entry that still has none.
    void setPasswordRead(std::function<void(const std::string &label, const std::string &password)> read)
    {
        m_passwordRead = std::move(read);
    }

    // After the keyring preference changed: asks whether to move the saved
    // passwords to where it now says and moves them; declining sets the
    // preference back, so it always says where the passwords are. Turned on
    // with a keyring that does not answer, it says so and keeps the file.
    // A keyring that does not answer is named once in a run: when an entry
    // kept there cannot be read, when a password saved now stays in the
    // file, or when the preference is turned on; never just at start.
    void keyringPreferenceChanged();

    const std::filesystem::path &file() const { return m_file; }

    // The list as last loaded or saved, with the passwords the keyring gave
    // since; `changed` tells after every load, save and such password.
    const SavedServerList &servers() const { return m_latest; }
    Observers<const SavedServerList &> changed;

    // What a file holds: the entries, and the password bytes that did not
    // decrypt, by label.
    struct Contents {
        SavedServerList servers;
        std::map<std::string, Bytes> undecryptedPasswords;
        std::set<std::string> inKeyring; // entries without a password whose password is in the keyring
        bool complete = true; // false when the file or one of its entries could not be read
    };

    static std::string toXml(const SavedServerList &servers, const std::string &passPhrase, const std::string &salt,
                             const std::map<std::string, Bytes> &keptPasswords = {},
                             const std::set<std::string> &inKeyring = {});
    static Contents fromXml(const std::string &xml, const std::string &passPhrase, const std::string &salt);

private:
    // What the vault holds for an entry: a password it confirmed, or one a
    // file named that has not been read (yet, or the keyring did not answer).
    struct VaultItem {
        std::string key;
        std::optional<std::string> password;
    };
    struct Storing {
        std::string key;
        std::string password;
        std::uint64_t id = 0;
    };
    enum class VaultState { Unknown, Answers, Down };

    SavedServerList readFile();
    std::string passPhrase() const;
    IoResult keepUnreadableFileAside();
    bool keyringPreferred() const;
    bool storingInVault() const;
    std::set<std::string> labelsInKeyring() const;
    IoResult writeFile();
    void readFromVault(const std::string &label, const std::string &key);
    void startStore(const std::string &label);
    // `asked`: the administrator turned the keyring on, and hears if it does not answer.
    void checkVault(bool asked);
    void settleKeyringPlace();
    // Notes how the keyring answered; true when it did.
    bool noteAnswer(bool answered, const std::string &error);
    void tellUnavailable();
    void removeFromVault(const std::string &key);

    std::filesystem::path m_file;
    Preferences &m_preferences;
    std::string m_loginName;
    FileWriter &m_writer;
    Alerts &m_alerts;
    std::map<std::string, Bytes> m_undecryptedPasswords;
    bool m_unreadableOnDisk = false;

    PasswordVault *m_vault;
    SavedServerList m_latest; // as last loaded or saved, with the passwords read since
    std::map<std::string, VaultItem> m_inVault; // by label
    std::map<std::string, Storing> m_storing;   // by label, stores not yet answered
    VaultState m_vaultState = VaultState::Unknown;
    std::string m_vaultError;
    bool m_toldUnavailable = false;
    bool m_unavailableToTell = false;
    bool m_storedSinceWrite = false;
    bool m_settleWanted = false;
    int m_readsWaiting = 0;
    std::uint64_t m_loadGeneration = 0;
    std::uint64_t m_lastStoreId = 0;
    std::function<void(const std::string &, const std::string &)> m_passwordRead;
    // Answers that come after the store has gone find it expired.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

} // namespace vx
