#include "servers/SavedServerStore.h"

#include "platform/Preferences.h"
#include "servers/PasswordCrypto.h"

#include <plist/plist.h>

#include <cstdlib>
#include <fstream>
#include <limits>
#include <memory>
#include <sstream>

namespace vx {

namespace {

struct PlistFree {
    void operator()(plist_t node) const { plist_free(node); }
};
using Plist = std::unique_ptr<void, PlistFree>;

struct CFree {
    void operator()(void *p) const { std::free(p); }
};

// Text of a string node; empty for a missing node or one of another type.
std::string stringValue(plist_t node)
{
    if (!node || plist_get_node_type(node) != PLIST_STRING)
        return {};
    char *raw = nullptr;
    plist_get_string_val(node, &raw);
    std::unique_ptr<char, CFree> owned(raw);
    return raw ? std::string(raw) : std::string();
}

std::optional<Bytes> dataValue(plist_t node)
{
    if (!node || plist_get_node_type(node) != PLIST_DATA)
        return std::nullopt;
    char *raw = nullptr;
    uint64_t length = 0;
    plist_get_data_val(node, &raw, &length);
    std::unique_ptr<char, CFree> owned(raw);
    if (!raw)
        return Bytes{};
    return Bytes(raw, raw + length);
}

} // namespace

SavedServerStore::SavedServerStore(std::filesystem::path file, Preferences &preferences, std::string loginName)
    : m_file(std::move(file)), m_preferences(preferences), m_loginName(std::move(loginName))
{
}

std::string SavedServerStore::passPhrase() const { return m_preferences.stringValue(kPassPhraseKey); }

SavedServerList SavedServerStore::load() const
{
    std::ifstream in(m_file, std::ios::binary);
    if (!in)
        return {};
    std::ostringstream contents;
    contents << in.rdbuf();
    if (!in && !in.eof())
        return {};
    return fromXml(contents.str(), passPhrase(), m_loginName);
}

IoResult SavedServerStore::save(const SavedServerList &servers) const
{
    using std::filesystem::perms;
    return saveFileAtomically(m_file, toXml(servers, passPhrase(), m_loginName), perms::owner_read | perms::owner_write);
}

std::string SavedServerStore::toXml(const SavedServerList &servers, const std::string &passPhrase,
                                    const std::string &salt)
{
    Plist root(plist_new_dict());
    for (const auto &[label, server] : servers) {
        plist_t entry = plist_new_dict();
        plist_dict_set_item(entry, "host", plist_new_string(server.host.c_str()));
        plist_dict_set_item(entry, "port", plist_new_string(server.port.c_str()));
        if (server.password) {
            if (auto cipher = AES256EncryptWithPassword(*server.password, passPhrase, salt))
                plist_dict_set_item(entry, "password",
                                    plist_new_data(reinterpret_cast<const char *>(cipher->data()), cipher->size()));
        }
        plist_dict_set_item(root.get(), label.c_str(), entry);
    }
    char *xml = nullptr;
    uint32_t length = 0;
    plist_to_xml(root.get(), &xml, &length);
    std::string result = xml ? std::string(xml, length) : std::string();
    plist_to_xml_free(xml);
    return result;
}

SavedServerList SavedServerStore::fromXml(const std::string &xml, const std::string &passPhrase,
                                          const std::string &salt)
{
    if (xml.empty() || xml.size() > std::numeric_limits<uint32_t>::max())
        return {};
    plist_t parsed = nullptr;
    plist_from_xml(xml.data(), static_cast<uint32_t>(xml.size()), &parsed);
    Plist root(parsed);
    if (!root || plist_get_node_type(root.get()) != PLIST_DICT)
        return {};

    SavedServerList servers;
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
        if (!rawKey || plist_get_node_type(entry) != PLIST_DICT)
            continue;
        SavedServer server;
        server.host = stringValue(plist_dict_get_item(entry, "host"));
        server.port = stringValue(plist_dict_get_item(entry, "port"));
        if (auto cipher = dataValue(plist_dict_get_item(entry, "password")))
            server.password = AES256DecryptWithPassword(*cipher, passPhrase, salt);
        servers[rawKey] = std::move(server);
    }
    return servers;
}

} // namespace vx
