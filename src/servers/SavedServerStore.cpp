#include "servers/SavedServerStore.h"

#include "platform/Alerts.h"
#include "platform/FileWriter.h"
#include "platform/KeepFileAside.h"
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

struct PlistFree {
    void operator()(plist_t node) const { plist_free(node); }
};
using Plist = std::unique_ptr<void, PlistFree>;

struct CFree {
    void operator()(void *p) const { std::free(p); }
};

// The parser and the release of a parsed tree recurse once per level, so the
// nesting is checked before the text goes to them: true when the elements
// are properly closed and nested at most `maxDepth` deep. Comments,
// processing instructions, declarations and character data hold no elements.
bool xmlNestingWithin(std::string_view xml, int maxDepth)
{
    constexpr std::string_view kNameEnd = " \t\r\n/>";
    std::vector<std::string_view> open;
    std::size_t at = 0;
    auto skipPast = [&](std::string_view end) {
        const auto found = xml.find(end, at);
        if (found == std::string_view::npos)
            return false;
        at = found + end.size();
        return true;
    };
    while ((at = xml.find('<', at)) != std::string_view::npos) {
        const std::string_view rest = xml.substr(at);
        bool skipped = true;
        if (rest.starts_with("<!--"))
            skipped = skipPast("-->");
        else if (rest.starts_with("<![CDATA["))
            skipped = skipPast("]]>");
        else if (rest.starts_with("<?"))
            skipped = skipPast("?>");
        else if (rest.starts_with("<!"))
            skipped = skipPast(">");
        else if (rest.starts_with("</")) {
            const auto name = rest.substr(2, rest.find_first_of(kNameEnd, 2) - 2);
            if (open.empty() || open.back() != name)
                return false;
            open.pop_back();
            skipped = skipPast(">");
        } else {
            const auto end = rest.find('>');
            if (end == std::string_view::npos)
                return false;
            if (rest[end - 1] != '/') {
                if (static_cast<int>(open.size()) >= maxDepth)
                    return false;
                open.push_back(rest.substr(1, rest.find_first_of(kNameEnd, 1) - 1));
            }
            at += end + 1;
        }
        if (!skipped)
            return false;
    }
    return open.empty();
}

enum class Text { Missing, Readable, Unreadable };

// Text of a string node, read with its length: a string holding a NUL byte
// is not a text we wrote and cannot be handed on as one.
Text stringValue(plist_t node, std::string &out)
{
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

SavedServerStore::SavedServerStore(std::filesystem::path file, Preferences &preferences, std::string loginName,
                                   FileWriter &writer, Alerts &alerts)
    : m_file(std::move(file)), m_preferences(preferences), m_loginName(std::move(loginName)), m_writer(writer),
      m_alerts(alerts)
{
}

std::string SavedServerStore::passPhrase() const { return m_preferences.stringValue(kPassPhraseKey); }

SavedServerList SavedServerStore::load()
{
    m_undecryptedPasswords.clear();
    m_unreadableOnDisk = false;
    const ReadFileResult read = readRegularFile(m_file, kMaxFileBytes);
    if (read.status == ReadFileResult::Status::Missing)
        return {};
    if (!read.ok()) {
        m_unreadableOnDisk = true;
        return {};
    }
    Contents contents = fromXml(read.contents, passPhrase(), m_loginName);
    m_unreadableOnDisk = !contents.complete;
    m_undecryptedPasswords = std::move(contents.undecryptedPasswords);
    return std::move(contents.servers);
}

SavedServerList SavedServerStore::loadAtStart()
{
    SavedServerList servers = load();
    if (m_unreadableOnDisk)
        m_alerts.showAlert(kUnreadableTitle,
                           formatText("The saved servers file '%@' could not be read in full. It will be kept aside, "
                                      "not overwritten, when the list is next saved.",
                                      m_file.string()));
    return servers;
}

IoResult SavedServerStore::keepUnreadableFileAside()
{
    const KeepAsideResult kept = vx::keepUnreadableFileAside(m_file);
    if (kept.status == KeepAsideResult::Status::Kept)
        m_alerts.showAlert(kUnreadableTitle, formatText("The saved servers file could not be read in full. It was kept as "
                                                        "'%@' before the list was saved again.",
                                                        kept.keptName));
    return {kept.ok(), kept.error};
}

IoResult SavedServerStore::save(const SavedServerList &servers)
{
    using std::filesystem::perms;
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
    return m_writer.write(m_file, toXml(servers, passPhrase(), m_loginName, m_undecryptedPasswords),
                          perms::owner_read | perms::owner_write);
}

std::string SavedServerStore::toXml(const SavedServerList &servers, const std::string &passPhrase,
                                    const std::string &salt, const std::map<std::string, Bytes> &keptPasswords)
{
    Plist root(plist_new_dict());
    for (const auto &[label, server] : servers) {
        plist_t entry = plist_new_dict();
        plist_dict_set_item(entry, "host", plist_new_string(server.host.c_str()));
        plist_dict_set_item(entry, "port", plist_new_string(server.port.c_str()));
        std::optional<Bytes> cipher;
        if (server.password)
            cipher = AES256EncryptWithPassword(*server.password, passPhrase, salt);
        else if (const auto kept = keptPasswords.find(label); kept != keptPasswords.end())
            cipher = kept->second;
        if (cipher)
            plist_dict_set_item(entry, "password",
                                plist_new_data(reinterpret_cast<const char *>(cipher->data()), cipher->size()));
        plist_dict_set_item(root.get(), label.c_str(), entry);
    }
    char *xml = nullptr;
    uint32_t length = 0;
    plist_to_xml(root.get(), &xml, &length);
    std::string result = xml ? std::string(xml, length) : std::string();
    plist_to_xml_free(xml);
    return result;
}

SavedServerStore::Contents SavedServerStore::fromXml(const std::string &xml, const std::string &passPhrase,
                                                     const std::string &salt)
{
    Contents contents;
    if (xml.empty())
        return contents;
    contents.complete = false;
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
        if (!entry)
            break;
        if (!rawKey || plist_get_node_type(entry) != PLIST_DICT) {
            contents.complete = false;
            continue;
        }
        SavedServer server;
        if (stringValue(plist_dict_get_item(entry, "host"), server.host) == Text::Unreadable ||
            stringValue(plist_dict_get_item(entry, "port"), server.port) == Text::Unreadable) {
            contents.complete = false;
            continue;
        }
        if (auto cipher = dataValue(plist_dict_get_item(entry, "password"))) {
            server.password = AES256DecryptWithPassword(*cipher, passPhrase, salt);
            if (!server.password)
                contents.undecryptedPasswords[rawKey] = std::move(*cipher);
        }
        contents.servers[rawKey] = std::move(server);
    }
    return contents;
}

} // namespace vx
