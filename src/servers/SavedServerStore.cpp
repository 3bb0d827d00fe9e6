/*
 * Loads and saves the list of saved servers as an XML property list and moves their passwords
 * between that file and an optional vault. A load parses the file into m_latest and asks the vault
 * for the passwords the file marks as kept there. A save writes the file first, with new passwords
 * still encrypted in it, then sends the stores, and their answers lead to a second write that
 * leaves the confirmed ones out. Vault answers come through callbacks that share m_inVault (what
 * the vault holds), m_storing (what is on its way) and m_vaultState. Passwords are moved to the
 * preferred place only when no vault read is outstanding.
 */
#include "servers/SavedServerStore.h"

#include "platform/Alerts.h"
#include "platform/FileWriter.h"
#include "platform/KeepFileAside.h"
#include "platform/PasswordVault.h"
#include "platform/Preferences.h"
#include "platform/ReadFile.h"
#include "base/TextUtils.h"

#include <plist/plist.h>

#include <cstdlib>
#include <limits>
#include <memory>
#include <string_view>
#include <vector>

namespace vx {

namespace {

// Frees a whole tree, so only a root node may be held in a Plist; nodes placed inside it go with
// it.
struct PlistFree {
    void operator()(plist_t node) const { plist_free(node); }
};
using Plist = std::unique_ptr<void, PlistFree>;

// The dictionary iterator and the keys it yields are plain C allocations, so they are released
// with free, not delete or plist_free.
struct CFree {
    void operator()(void *p) const { std::free(p); }
};

// The parser and the release of a parsed tree recurse once per level, so the
// nesting is checked before the text goes to them: true when the elements
// are properly closed and nested at most `maxDepth` deep. Comments,
// processing instructions, declarations and character data hold no elements.
bool xmlNestingWithin(std::string_view xml, int maxDepth)
{
    // What can follow an element name: white space before attributes, the slash of an empty
    // element, or the closing bracket.
    constexpr std::string_view kNameEnd = " \t\r\n/>";
    // Names of the elements still open, outermost first. The views point into `xml`, so nothing is
    // copied.
    std::vector<std::string_view> open;
    std::size_t at = 0;
    // Moves `at` behind the next `end`, or returns false when the construct is never closed, which
    // fails the whole check.
    auto skipPast = [&](std::string_view end) {
        const auto found = xml.find(end, at);
        if (found == std::string_view::npos)
            return false;
        at = found + end.size();
        return true;
    };
    // Traced with maxDepth 1: "<a><b/></a>" opens a, passes b without opening it, closes a and is
    // accepted; "<a><b></b></a>" is refused at b, as one element is already open.
    while ((at = xml.find('<', at)) != std::string_view::npos) {
        const std::string_view rest = xml.substr(at);
        bool skipped = true;
        // Comments and CDATA are tried before the general "<!" case, which also matches them but
        // would stop at the first '>' inside their text.
        if (rest.starts_with("<!--"))
            skipped = skipPast("-->");
        else if (rest.starts_with("<![CDATA["))
            skipped = skipPast("]]>");
        else if (rest.starts_with("<?"))
            skipped = skipPast("?>");
        else if (rest.starts_with("<!"))
            skipped = skipPast(">");
        else if (rest.starts_with("</")) {
            // For "</dict>" the name ends at index 6, so 6 - 2 = 4 characters are taken: "dict".
            const auto name = rest.substr(2, rest.find_first_of(kNameEnd, 2) - 2);
            if (open.empty() || open.back() != name)
                return false;
            open.pop_back();
            skipped = skipPast(">");
        } else {
            const auto end = rest.find('>');
            if (end == std::string_view::npos)
                return false;
            // An empty element such as "<true/>" closes itself, so it is not put on the stack and
            // expects no closing tag.
            if (rest[end - 1] != '/') {
                // Tested before the push, so the stack never holds more than maxDepth names: with
                // a limit of 32 the 33rd open element is refused.
                if (static_cast<int>(open.size()) >= maxDepth)
                    return false;
                // Attributes are cut off, so `<plist version="1.0">` is kept as "plist" and
                // matches its closing tag.
                open.push_back(rest.substr(1, rest.find_first_of(kNameEnd, 1) - 1));
            }
            at += end + 1;
        }
        if (!skipped)
            return false;
    }
    // An element left open fails here. Text with no element at all passes; it is left to the
    // parser to yield no dictionary.
    return open.empty();
}

// Missing also covers a node of another type; fromXml accepts it as an empty field. Unreadable
// makes it drop the entry and report the file as incomplete.
enum class Text { Missing, Readable, Unreadable };

// Text of a string node, read with its length: a string holding a NUL byte
// is not a text we wrote and cannot be handed on as one.
Text stringValue(plist_t node, std::string &out)
{
    // Cleared first, so the caller finds an empty string after any result but Readable.
    out.clear();
    if (!node || plist_get_node_type(node) != PLIST_STRING)
        return Text::Missing;
    uint64_t length = 0;
    const char *text = plist_get_string_ptr(node, &length);
    if (!text)
        return Text::Missing;
    const std::string_view value(text, static_cast<std::size_t>(length));
    if (value.find('\0') != std::string_view::npos)
        return Text::Unreadable;
    out.assign(value);
    return Text::Readable;
}

// No value means there is no data node, and fromXml then looks for the keyring mark. An empty data
// node gives empty bytes instead, which still count as a stored password.
std::optional<Bytes> dataValue(plist_t node)
{
    if (!node || plist_get_node_type(node) != PLIST_DATA)
        return std::nullopt;
    uint64_t length = 0;
    const char *raw = plist_get_data_ptr(node, &length);
    if (!raw)
        return Bytes{};
    return Bytes(raw, raw + length);
}

} // namespace

// The references and the vault pointer are not owned and must outlive their use here; a null vault
// means passwords are kept in the file.
SavedServerStore::SavedServerStore(std::filesystem::path file, Preferences &preferences, std::string loginName,
                                   FileWriter &writer, Alerts &alerts, PasswordVault *vault)
    : m_file(std::move(file)), m_preferences(preferences), m_loginName(std::move(loginName)), m_writer(writer),
      m_alerts(alerts), m_vault(vault)
{
}

SavedServerStore::~SavedServerStore() = default;

// Label "Office", host "alpha" and port "80" give "Office (alpha:80)". A changed label, host or
// port gives another key, so the password has to be stored again under it.
std::string SavedServerStore::keyringKey(const std::string &label, const SavedServer &server)
{
    return label + " (" + server.host + ":" + server.port + ")";
}

std::string SavedServerStore::passPhrase() const { return m_preferences.stringValue(kPassPhraseKey); }

SavedServerList SavedServerStore::load()
{
    SavedServerList servers = readFile();
    changed.notify(m_latest);
    return servers;
}

SavedServerList SavedServerStore::readFile()
{
    // Everything known from the previous file is dropped, but not m_storing: stores already sent
    // still finish and are noted when they answer.
    m_undecryptedPasswords.clear();
    m_unreadableOnDisk = false;
    m_latest.clear();
    m_inVault.clear();
    m_readsWaiting = 0;
    // Reads sent by an earlier load carry the old number and return before they count down, which
    // is why m_readsWaiting can start again at 0.
    ++m_loadGeneration;
    const ReadFileResult read = readRegularFile(m_file, kMaxFileBytes);
    if (read.status == ReadFileResult::Status::Missing)
        return {};
    // A missing file is an ordinary empty list; a file that is there but cannot be read is
    // flagged, so that save() does not overwrite it.
    if (!read.ok()) {
        m_unreadableOnDisk = true;
        return {};
    }
    Contents contents = fromXml(read.contents, passPhrase(), m_loginName);
    m_unreadableOnDisk = !contents.complete;
    m_undecryptedPasswords = std::move(contents.undecryptedPasswords);
    m_latest = contents.servers;
    // Noted even without a vault, with no password: labelsInKeyring then still names the entry,
    // and a later save writes its keyring mark back.
    for (const std::string &label : contents.inKeyring) {
        const std::string key = keyringKey(label, m_latest.at(label));
        m_inVault[label] = {key, std::nullopt};
        if (m_vault)
            readFromVault(label, key);
    }
    // This is the list as parsed. Passwords from the vault go into m_latest and to m_passwordRead,
    // not into this copy.
    return std::move(contents.servers);
}

void SavedServerStore::readFromVault(const std::string &label, const std::string &key)
{
    // Counted before the request, so the count is right even if the answer comes during the call.
    ++m_readsWaiting;
    m_vault->read(key, [this, alive = std::weak_ptr<int>(m_alive), generation = m_loadGeneration, label,
                        key](PasswordVault::Answer answer, std::optional<std::string> password) {
        // `alive` has to be tested first: once the store is gone, reading m_loadGeneration would
        // touch freed memory.
        if (alive.expired() || generation != m_loadGeneration)
            return;
        --m_readsWaiting;
        // Not finding the key still counts as an answer; only Unavailable means the keyring is
        // down.
        noteAnswer(answer.status != PasswordVault::Status::Unavailable, answer.error);
        const auto item = m_inVault.find(label);
        // A save may have changed or dropped the item while the read was under way, so the answer
        // counts only for the same key still waiting for its password.
        const bool named = item != m_inVault.end() && item->second.key == key && !item->second.password;
        if (named && answer.ok() && password) {
            item->second.password = password;
            const auto entry = m_latest.find(label);
            // An entry that was given a password meanwhile, or now has another address, keeps what
            // it has.
            if (entry != m_latest.end() && !entry->second.password && keyringKey(label, entry->second) == key) {
                entry->second.password = password;
                if (m_passwordRead)
                    m_passwordRead(label, *password);
                changed.notify(m_latest);
            }
        } else if (named && answer.status == PasswordVault::Status::NotFound) {
            // Gone from the keyring: the entry has no password, as one that does not decrypt.
            m_inVault.erase(item);
        } else if (named && answer.status == PasswordVault::Status::Unavailable) {
            m_unavailableToTell = true; // the entry shows without its password
        }
        // The last read to answer runs a settling that was put off until all passwords were known.
        if (m_readsWaiting == 0 && m_settleWanted)
            settleKeyringPlace();
        tellUnavailable();
    });
}

SavedServerList SavedServerStore::loadAtStart()
{
    SavedServerList servers = load();
    if (m_unreadableOnDisk)
        m_alerts.showAlert(kUnreadableTitle,
                           formatText("The saved servers file '%@' could not be read in full. It will be kept aside, "
                                      "not overwritten, when the list is next saved.",
                                      m_file.string()));
    // With the keyring preferred, settling has to wait for the check, as nothing moves in before
    // the vault answers. Otherwise it can be asked for directly, and it waits by itself for reads
    // the load has sent.
    if (m_vault && keyringPreferred())
        checkVault(false);
    else
        settleKeyringPlace();
    return servers;
}

IoResult SavedServerStore::keepUnreadableFileAside()
{
    // The qualifier is needed: inside the class the plain name finds this member and not the free
    // function.
    const KeepAsideResult kept = vx::keepUnreadableFileAside(m_file);
    if (kept.status == KeepAsideResult::Status::Kept)
        m_alerts.showAlert(kUnreadableTitle, formatText("The saved servers file could not be read in full. It was kept as "
                                                        "'%@' before the list was saved again.",
                                                        kept.keptName));
    return {kept.ok(), kept.error};
}

IoResult SavedServerStore::save(const SavedServerList &servers)
{
    // The flag falls only after the file was kept aside, so a save that fails here tries again
    // next time, and later saves write normally.
    if (m_unreadableOnDisk) {
        const IoResult kept = keepUnreadableFileAside();
        if (!kept) {
            // Writing now would lose what could not be read.
            m_alerts.showAlert(kUnreadableTitle,
                               formatText("The saved servers file could not be read in full and could not be kept "
                                          "aside (%@), so the list was not saved.",
                                          kept.error));
            return kept;
        }
        m_unreadableOnDisk = false;
    }
    // Set before writing because writeFile and labelsInKeyring work from m_latest. The new list
    // therefore stays in memory even when the write fails.
    m_latest = servers;
    changed.notify(m_latest);
    std::vector<std::string> toStore;
    bool keptInFile = false;
    for (const auto &[label, server] : servers) {
        if (!server.password)
            continue;
        const std::string key = keyringKey(label, server);
        const auto item = m_inVault.find(label);
        // The vault has confirmed this very password under this key. A port changed from 80 to 81
        // fails the test, though the password is the same.
        if (item != m_inVault.end() && item->second.key == key && item->second.password == server.password)
            continue;
        if (!storingInVault()) {
            keptInFile = true;
            continue;
        }
        // The same password is already on its way, so it is not sent twice.
        const auto storing = m_storing.find(label);
        if (storing != m_storing.end() && storing->second.key == key && storing->second.password == *server.password)
            continue;
        // A new id overtakes a store still under way: if store 4 is pending and 5 takes its place,
        // the answer to 4 finds id 5 and is no longer current.
        m_storing[label] = {key, *server.password, ++m_lastStoreId};
        toStore.push_back(label);
    }
    // Comes after m_storing is filled, since writeFile spares a key that a store is about to
    // replace, and before the stores are sent, so the encrypted password is written out before the
    // vault is asked to take it.
    const IoResult written = writeFile();
    for (const std::string &label : toStore)
        startStore(label);
    // Said only when the vault is known to be down; while its state is still unknown the password
    // stays in the file without a word.
    if (keptInFile && m_vault && keyringPreferred() && m_vaultState == VaultState::Down)
        m_unavailableToTell = true;
    tellUnavailable();
    return written;
}

bool SavedServerStore::keyringPreferred() const { return m_preferences.boolValue(kKeyringKey); }

// New passwords go to the vault only once it has answered: until then, and
// when it does not, they stay in the file.
bool SavedServerStore::storingInVault() const
{
    return m_vault && keyringPreferred() && m_vaultState == VaultState::Answers;
}

// The entries the file names as in the keyring: a password the vault has
// confirmed, while the preference wants it there, and one it has not given
// back, wherever the preference wants it (it cannot be moved unread).
std::set<std::string> SavedServerStore::labelsInKeyring() const
{
    std::set<std::string> labels;
    for (const auto &[label, server] : m_latest) {
        const auto item = m_inVault.find(label);
        // An item under another key belongs to an earlier address of this entry and says nothing
        // about its present password.
        if (item == m_inVault.end() || item->second.key != keyringKey(label, server))
            continue;
        // With a password, the vault must hold the same one and be the preferred place. Without
        // one, only an unread item counts: if the vault's password is known and the entry has
        // none, it was removed from the entry, and writeFile clears it from the vault.
        if (server.password ? keyringPreferred() && item->second.password == server.password : !item->second.password)
            labels.insert(label);
    }
    return labels;
}

IoResult SavedServerStore::writeFile()
{
    using std::filesystem::perms;
    // Taken once, so the file written and the vault items dropped below follow the same set.
    const std::set<std::string> inKeyring = labelsInKeyring();
    // The vault is cleaned up only after this succeeds: after a failed write the old file may
    // still name those items, and their passwords must stay readable.
    const IoResult written = m_writer.write(
        m_file, toXml(m_latest, passPhrase(), m_loginName, m_undecryptedPasswords, inKeyring),
        perms::owner_read | perms::owner_write);
    m_storedSinceWrite = false;
    if (!written)
        return written;
    // What the file no longer names leaves the keyring, unless a store to
    // the same key is on its way (it replaces what is there).
    for (auto item = m_inVault.begin(); item != m_inVault.end();) {
        if (inKeyring.contains(item->first)) {
            ++item;
            continue;
        }
        const auto storing = m_storing.find(item->first);
        if (storing == m_storing.end() || storing->second.key != item->second.key)
            removeFromVault(item->second.key);
        // The item goes even when the removal was skipped; the pending store notes it anew when it
        // succeeds.
        item = m_inVault.erase(item);
    }
    return written;
}

void SavedServerStore::removeFromVault(const std::string &key)
{
    // The answer is ignored, and the callback captures nothing, so it may come after the store is
    // gone.
    if (m_vault)
        m_vault->remove(key, [](PasswordVault::Answer) {});
}

void SavedServerStore::startStore(const std::string &label)
{
    // The label must be in m_storing, or at() throws. A copy is taken because the answer needs
    // these values after the map entry may have been replaced or erased.
    const Storing storing = m_storing.at(label);
    m_vault->store(storing.key, storing.password,
                   [this, alive = std::weak_ptr<int>(m_alive), label, storing](PasswordVault::Answer answer) {
                       // No load generation is compared here, unlike for reads: a store stays
                       // valid across a reload.
                       if (alive.expired())
                           return;
                       noteAnswer(answer.status != PasswordVault::Status::Unavailable, answer.error);
                       const auto now = m_storing.find(label);
                       const bool current = now != m_storing.end() && now->second.id == storing.id;
                       // Erasing makes `now` invalid; it is looked at again only in the branch for
                       // a store that is not current, where nothing was erased.
                       if (current)
                           m_storing.erase(now);
                       if (answer.ok() && current) {
                           // After a change of address the password under the old key is removed
                           // only now that the new key is confirmed.
                           const auto old = m_inVault.find(label);
                           if (old != m_inVault.end() && old->second.key != storing.key)
                               removeFromVault(old->second.key);
                           m_inVault[label] = {storing.key, storing.password};
                           m_storedSinceWrite = true;
                       } else if (answer.ok()) {
                           // Overtaken by a newer password: what went in under
                           // another key than the newer one's is nobody's.
                           const auto item = m_inVault.find(label);
                           // If the noted item or the newer store uses the same key, removing it
                           // would take away a password in use; only a key neither of them has is
                           // cleared.
                           const bool named = item != m_inVault.end() && item->second.key == storing.key;
                           if (!named && (now == m_storing.end() || now->second.key != storing.key))
                               removeFromVault(storing.key);
                       } else if (current && answer.status == PasswordVault::Status::Unavailable) {
                           m_unavailableToTell = true; // the password stays in the file
                       }
                       // Waits for the last pending store, so a save of three passwords leads to
                       // one more write, not three. A password whose store failed stays encrypted
                       // in that file. An unreadable file is left alone, as only save() keeps it
                       // aside first.
                       if (m_storing.empty() && m_storedSinceWrite && !m_unreadableOnDisk)
                           (void)writeFile();
                       tellUnavailable();
                   });
}

// One read tells whether a keyring answers before passwords are moved into it.
void SavedServerStore::checkVault(bool asked)
{
    // Set before the read, so whichever outstanding read answers last does the settling.
    m_settleWanted = true;
    ++m_readsWaiting;
    // The value read does not matter, only whether an answer comes; a key that is not found is as
    // good as one that is.
    m_vault->read(kKeyringCheckKey, [this, alive = std::weak_ptr<int>(m_alive), generation = m_loadGeneration,
                                     asked](PasswordVault::Answer answer, std::optional<std::string>) {
        if (alive.expired() || generation != m_loadGeneration)
            return;
        --m_readsWaiting;
        // Unasked, a keyring that does not answer changes nothing yet: the
        // passwords are where they were, and a save says so when it matters.
        if (!noteAnswer(answer.status != PasswordVault::Status::Unavailable, answer.error) && asked)
            m_unavailableToTell = true;
        if (m_readsWaiting == 0 && m_settleWanted)
            settleKeyringPlace();
        tellUnavailable();
    });
}

// The latest answer decides: one Unavailable after several good answers turns the state to Down,
// and new passwords stay in the file until the vault answers again.
bool SavedServerStore::noteAnswer(bool answered, const std::string &error)
{
    if (answered) {
        m_vaultState = VaultState::Answers;
        return true;
    }
    m_vaultState = VaultState::Down;
    m_vaultError = error;
    return false;
}

// Once in a run (and again when the administrator turns the keyring on),
// after the state it reports is settled (an alert runs a loop
// in which other answers may arrive).
void SavedServerStore::tellUnavailable()
{
    if (!m_unavailableToTell || m_toldUnavailable)
        return;
    // Both flags are set before the alert, because an answer arriving in its loop calls this
    // method again and would otherwise show a second one.
    m_unavailableToTell = false;
    m_toldUnavailable = true;
    m_alerts.showAlert(kKeyringUnavailableTitle,
                       formatText("The system keyring does not answer (%@). Saved passwords kept there cannot be "
                                  "read until it does, and passwords saved now stay encrypted in the saved servers "
                                  "file.",
                                  m_vaultError.empty() ? std::string("no reason given") : m_vaultError));
}

// Turned on, the vault is asked first and settling follows its answer. Turned off, settling starts
// at once but still waits for open reads, since an unread password cannot be written into the
// file.
void SavedServerStore::keyringPreferenceChanged()
{
    if (!m_vault)
        return;
    if (keyringPreferred()) {
        // Asked for now: the keyring may answer since it last did not, and
        // if it still does not, the administrator hears it.
        m_vaultState = VaultState::Unknown;
        m_toldUnavailable = false;
        checkVault(true);
    } else {
        settleKeyringPlace();
    }
}

// Once every read has answered: the passwords not where the preference says
// are moved after a question, or the preference goes back to where they are.
void SavedServerStore::settleKeyringPlace()
{
    if (!m_vault)
        return;
    // Unread passwords cannot be counted or moved yet; the callback of the last read calls this
    // method again.
    if (m_readsWaiting > 0) {
        m_settleWanted = true;
        return;
    }
    m_settleWanted = false;
    const bool intoKeyring = keyringPreferred();
    if (intoKeyring && m_vaultState != VaultState::Answers)
        return; // nothing can move in; the passwords stay where they are
    // Of three known passwords with one in the vault, two have to move in when the keyring is
    // preferred, and one has to move out when it is not. Entries without a known password are not
    // counted.
    std::size_t toMove = 0;
    for (const auto &[label, server] : m_latest) {
        if (!server.password)
            continue;
        const auto item = m_inVault.find(label);
        const bool inVault = item != m_inVault.end() && item->second.password == server.password;
        toMove += inVault != intoKeyring ? 1 : 0;
    }
    if (toMove == 0)
        return;
    const std::string count = toMove == 1 ? std::string("the saved password") : formatText("the %@ saved passwords", std::to_string(toMove));
    const bool move =
        intoKeyring
            ? m_alerts.askYesNo(kMoveIntoKeyringTitle,
                                formatText("Keep %@ in the system keyring instead of the saved servers file?", count),
                                "Move", "Keep in File")
            : m_alerts.askYesNo(kMoveOutOfKeyringTitle,
                                formatText("Move %@ out of the system keyring into the saved servers file, where "
                                           "they are kept encrypted?",
                                           count),
                                "Move", "Keep in Keyring");
    // The move itself is just a save. With the keyring on, it stores what the vault lacks; with it
    // off, labelsInKeyring no longer names entries with a known password, so they are encrypted
    // into the file and then removed from the vault.
    if (!move) {
        m_preferences.setBool(kKeyringKey, !intoKeyring);
        return;
    }
    (void)save(m_latest);
}

std::string SavedServerStore::toXml(const SavedServerList &servers, const std::string &passPhrase,
                                    const std::string &salt, const std::map<std::string, Bytes> &keptPasswords,
                                    const std::set<std::string> &inKeyring)
{
    Plist root(plist_new_dict());
    for (const auto &[label, server] : servers) {
        plist_t entry = plist_new_dict();
        plist_dict_set_item(entry, "host", plist_new_string(server.host.c_str()));
        plist_dict_set_item(entry, "port", plist_new_string(server.port.c_str()));
        // An entry gets one form at most: the keyring mark, its own password encrypted, or the
        // kept bytes. The kept bytes come last, so a new password wins over old ones that did not
        // decrypt.
        std::optional<Bytes> cipher;
        if (inKeyring.contains(label))
            plist_dict_set_item(entry, kInKeyringEntryKey, plist_new_bool(1));
        else if (server.password)
            cipher = AES256EncryptWithPassword(*server.password, passPhrase, salt);
        else if (const auto kept = keptPasswords.find(label); kept != keptPasswords.end())
            cipher = kept->second;
        if (cipher)
            plist_dict_set_item(entry, "password",
                                plist_new_data(reinterpret_cast<const char *>(cipher->data()), cipher->size()));
        // The root takes over the entry here, so freeing the root frees it too.
        plist_dict_set_item(root.get(), label.c_str(), entry);
    }
    char *xml = nullptr;
    uint32_t length = 0;
    plist_to_xml(root.get(), &xml, &length);
    // Copied because the buffer belongs to the library and is released next; if no XML was
    // produced, the result is an empty string.
    std::string result = xml ? std::string(xml, length) : std::string();
    plist_to_xml_free(xml);
    return result;
}

SavedServerStore::Contents SavedServerStore::fromXml(const std::string &xml, const std::string &passPhrase,
                                                     const std::string &salt)
{
    Contents contents;
    // An empty file counts as a complete, empty list, so it is not kept aside.
    if (xml.empty())
        return contents;
    // Assumed incomplete until the top level proves to be a dictionary, so each early return below
    // reports the file as unreadable.
    contents.complete = false;
    // Checked here as well as at reading, since callers can pass any text; the limit of 4194304
    // bytes also keeps the cast to 32 bits below exact.
    if (xml.size() > kMaxFileBytes || !xmlNestingWithin(xml, kMaxNesting))
        return contents;
    plist_t parsed = nullptr;
    plist_from_xml(xml.data(), static_cast<uint32_t>(xml.size()), &parsed);
    Plist root(parsed);
    if (!root || plist_get_node_type(root.get()) != PLIST_DICT)
        return contents;

    contents.complete = true;
    plist_dict_iter iter = nullptr;
    plist_dict_new_iter(root.get(), &iter);
    std::unique_ptr<void, CFree> ownedIter(iter);
    for (;;) {
        char *rawKey = nullptr;
        plist_t entry = nullptr;
        plist_dict_next_item(root.get(), iter, &rawKey, &entry);
        std::unique_ptr<char, CFree> key(rawKey);
        // A null entry marks the end of the dictionary. The key is a fresh allocation on each
        // step, owned before this test.
        if (!entry)
            break;
        // One bad entry does not stop the others from loading; the flag makes the next save keep
        // the file aside, so the skipped entry is not lost.
        if (!rawKey || plist_get_node_type(entry) != PLIST_DICT) {
            contents.complete = false;
            continue;
        }
        SavedServer server;
        // A missing host or port is accepted and left empty; only text that cannot be used drops
        // the entry.
        if (stringValue(plist_dict_get_item(entry, "host"), server.host) == Text::Unreadable ||
            stringValue(plist_dict_get_item(entry, "port"), server.port) == Text::Unreadable) {
            contents.complete = false;
            continue;
        }
        // Password bytes in the file come before the keyring mark: an entry with both is read from
        // the file, and the vault is not asked.
        if (auto cipher = dataValue(plist_dict_get_item(entry, "password"))) {
            server.password = AES256DecryptWithPassword(*cipher, passPhrase, salt);
            if (!server.password)
                contents.undecryptedPasswords[rawKey] = std::move(*cipher);
        } else if (const plist_t flag = plist_dict_get_item(entry, kInKeyringEntryKey);
                   flag && plist_get_node_type(flag) == PLIST_BOOLEAN) {
            uint8_t inKeyring = 0;
            plist_get_bool_val(flag, &inKeyring);
            if (inKeyring)
                contents.inKeyring.insert(rawKey);
        }
        // Also reached by entries whose password did not decrypt or is in the keyring; readFile
        // relies on this when it looks up the inKeyring labels with at().
        contents.servers[rawKey] = std::move(server);
    }
    return contents;
}

} // namespace vx
