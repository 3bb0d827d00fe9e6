#include "records/RecordsOpener.h"

#include "platform/Alerts.h"
#include "platform/Paths.h"
#include "platform/Preferences.h"
#include "platform/ReadFile.h"
#include "records/SociRecordsStore.h"

#include <libpq-fe.h>

#include <cctype>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <optional>

namespace vx {

namespace {

namespace fs = std::filesystem;

// One value of a libpq connection string: in single quotes, with a
// backslash before every quote and backslash, as libpq reads them.
std::string connectionValue(const std::string &value)
{
    std::string quoted = "'";
    for (const char c : value) {
        if (c == '\'' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    return quoted + "'";
}

// A free name beside `file` for keeping a damaged file aside.
fs::path asideName(const fs::path &file)
{
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    for (int n = 0;; ++n) {
        fs::path candidate = file;
        candidate += ".damaged-" + std::to_string(seconds) + (n == 0 ? "" : "-" + std::to_string(n));
        std::error_code ec;
        if (!fs::exists(candidate, ec))
            return candidate;
    }
}

bool isConnectionUri(std::string_view text)
{
    return text.rfind("postgresql://", 0) == 0 || text.rfind("postgres://", 0) == 0;
}

// Whether text that does not parse as a connection still names a password
// key ("password =" after a blank, '?' or '&', or at the start).
bool namesPasswordKey(std::string_view text)
{
    for (std::size_t at = text.find("password"); at != std::string_view::npos; at = text.find("password", at + 1)) {
        if (at > 0 && !std::isspace(static_cast<unsigned char>(text[at - 1])) && text[at - 1] != '?' &&
            text[at - 1] != '&' && text[at - 1] != '\'')
            continue;
        std::size_t next = at + std::strlen("password");
        while (next < text.size() && std::isspace(static_cast<unsigned char>(text[next])))
            ++next;
        if (next < text.size() && text[next] == '=')
            return true;
    }
    return false;
}

// Whether a connection string gives a password, read with libpq's own
// parser; none when it cannot be read. libpq may read a "dbname" that holds
// '=' or is a URI as a connection string of its own, so that one is read
// too, and refused when it names a password even if it does not parse:
// "dbname='x password=y'".
std::optional<bool> holdsPassword(const std::string &connection, std::string &error, int depth = 0)
{
    char *parseError = nullptr;
    PQconninfoOption *options = PQconninfoParse(connection.c_str(), &parseError);
    if (!options && depth > 0) {
        if (parseError)
            PQfreemem(parseError);
        return namesPasswordKey(connection);
    }
    if (!options) {
        if (parseError) {
            error = parseError;
            while (!error.empty() && (error.back() == '\n' || error.back() == ' '))
                error.pop_back();
            PQfreemem(parseError);
        }
        return std::nullopt;
    }
    std::optional<bool> found = false;
    std::string inner;
    for (const PQconninfoOption *option = options; option->keyword; ++option) {
        const std::string_view keyword = option->keyword;
        if (!option->val || !*option->val)
            continue;
        if (keyword == "password")
            found = true;
        else if (keyword == "dbname" && (std::strchr(option->val, '=') || isConnectionUri(option->val)))
            inner = option->val;
    }
    PQconninfoFree(options);
    if (*found || inner.empty())
        return found;
    // libpq expands it once; inside, a dbname is a name.
    if (depth > 0)
        return false;
    return holdsPassword(inner, error, depth + 1);
}

// A password file as libpq reads it: every line that is not blank or a
// comment has five fields, "host:port:database:user:password", with '\'
// before a ':' or '\' inside a field.
bool isPgpassFile(std::string_view text)
{
    bool any = false;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty() || line.front() == '#')
            continue;
        int separators = 0;
        for (std::size_t i = 0; i < line.size(); ++i) {
            if (line[i] == '\\')
                ++i;
            else if (line[i] == ':')
                ++separators;
        }
        if (separators < 4)
            return false;
        any = true;
    }
    return any;
}

} // namespace

RecordsOpener::RecordsOpener(Preferences &preferences, Paths &paths, Alerts &alerts)
    : m_preferences(preferences), m_paths(paths), m_alerts(alerts)
{
}

std::unique_ptr<RecordsStore> RecordsOpener::open()
{
    AsyncRecords::OpenAttempt opened = attempt(settings(m_preferences, m_paths));
    if (!opened.alert.empty())
        m_alerts.showAlert(kAlertTitle, opened.alert);
    return std::move(opened.store);
}

RecordsOpener::Settings RecordsOpener::settings(Preferences &preferences, Paths &paths)
{
    return {preferences.stringValue(kEngineKey), preferences.stringValue(kConnectionKey),
            preferences.stringValue(kPasswordFileKey), paths.dataFolder()};
}

AsyncRecords::OpenAttempt RecordsOpener::attempt(const Settings &settings)
{
    if (settings.engine == "postgresql")
        return openPostgreSQL(settings);
    return openSQLite(settings);
}

AsyncRecords::OpenAttempt RecordsOpener::openSQLite(const Settings &settings)
{
    const fs::path file = settings.dataFolder / kFileName;
    auto opened = SociRecordsStore::openSQLite(file);
    if (opened.store)
        return {std::move(opened.store), {}, {}, false};
    if (!opened.corrupt)
        return {nullptr, opened.error,
                "The records file \"" + std::string(kFileName) + "\" could not be opened (" + opened.error +
                    "). The console tries again and keeps what is done meanwhile.",
                false};
    // The damaged file and its journal go aside together, so that nothing is
    // lost and the next start begins a new file.
    const fs::path aside = asideName(file);
    std::error_code ec;
    fs::rename(file, aside, ec);
    const bool keptAside = !ec;
    for (const char *suffix : {"-wal", "-shm"}) {
        fs::path from = file, to = aside;
        from += suffix;
        to += suffix;
        std::error_code ignored;
        if (fs::exists(from, ignored))
            fs::rename(from, to, ignored);
    }
    return {nullptr, "the records file is damaged",
            keptAside ? "The records file \"" + std::string(kFileName) + "\" is damaged. It was kept aside as \"" +
                            aside.filename().string() + "\", and a new one is started."
                      : "The records file \"" + std::string(kFileName) +
                            "\" is damaged and could not be moved aside (" + ec.message() +
                            "). The console goes on without records.",
            false};
}

AsyncRecords::OpenAttempt RecordsOpener::openPostgreSQL(const Settings &settings)
{
    const Connection connection = postgresConnection(settings.connection, settings.passwordFile);
    if (!connection.error.empty())
        return {nullptr, connection.error, connection.error + " The console goes on without records.", true};
    auto opened = SociRecordsStore::openPostgreSQL(connection.text);
    if (opened.store)
        return {std::move(opened.store), {}, {}, false};
    return {nullptr, opened.error,
            "The console could not open its records on PostgreSQL (" + opened.error +
                "). It tries again and keeps what is done meanwhile.",
            false};
}

RecordsOpener::Connection RecordsOpener::postgresConnection(const std::string &connection,
                                                            const std::string &passwordFile)
{
    if (connection.empty())
        return {{}, "No PostgreSQL connection is set for the records."};
    std::string parseError;
    const std::optional<bool> password = holdsPassword(connection, parseError);
    if (!password)
        return {{}, "The PostgreSQL connection for the records cannot be read" +
                        (parseError.empty() ? std::string() : ": " + parseError) + "."};
    if (*password)
        return {{},
                "The PostgreSQL connection for the records holds a password. Remove it from the connection and "
                "give it in the PGPASSWORD environment variable or a password file instead."};
    if (passwordFile.empty())
        return {connection, {}};
    // A password file in libpq's form is handed to libpq by name; a file
    // holding nothing but the password is read here, and the password goes
    // to libpq with the connection (never into the preferences).
    std::string key = "passfile", value = passwordFile;
    const ReadFileResult file = readRegularFile(passwordFile, kMaximumPasswordFileBytes);
    if (file.ok() && !isPgpassFile(file.contents)) {
        key = "password";
        value = file.contents.substr(0, file.contents.find_first_of("\r\n"));
    }
    // A URI takes its options after '?', a list of keywords after a blank.
    if (isConnectionUri(connection)) {
        // Characters outside the unreserved set are written as %XX.
        std::string encoded;
        static const char *hex = "0123456789ABCDEF";
        for (const unsigned char c : value) {
            if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~' || (c == '/' && key == "passfile"))
                encoded += char(c);
            else {
                encoded += '%';
                encoded += hex[c >> 4];
                encoded += hex[c & 15];
            }
        }
        return {connection + (connection.find('?') == std::string::npos ? "?" : "&") + key + "=" + encoded, {}};
    }
    return {connection + " " + key + "=" + connectionValue(value), {}};
}

} // namespace vx
