#include "records/RecordsOpener.h"

#include "platform/Alerts.h"
#include "platform/Paths.h"
#include "platform/Preferences.h"
#include "records/SociRecordsStore.h"

#include <libpq-fe.h>

#include <cctype>
#include <chrono>
#include <filesystem>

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
    char *parseError = nullptr;
    PQconninfoOption *options = PQconninfoParse(connection.c_str(), &parseError);
    if (!options) {
        std::string error = "The PostgreSQL connection for the records cannot be read";
        if (parseError) {
            error += ": " + std::string(parseError);
            while (!error.empty() && (error.back() == '\n' || error.back() == ' '))
                error.pop_back();
            PQfreemem(parseError);
        }
        return {{}, error + "."};
    }
    bool hasPassword = false;
    for (const PQconninfoOption *option = options; option->keyword; ++option)
        if (std::string_view(option->keyword) == "password" && option->val && *option->val)
            hasPassword = true;
    PQconninfoFree(options);
    if (hasPassword)
        return {{},
                "The PostgreSQL connection for the records holds a password. Remove it from the connection and "
                "give it in the PGPASSWORD environment variable or a password file instead."};
    if (passwordFile.empty())
        return {connection, {}};
    // A URI takes its options after '?', a list of keywords after a blank.
    const bool uri = connection.rfind("postgresql://", 0) == 0 || connection.rfind("postgres://", 0) == 0;
    if (uri) {
        // Characters outside the unreserved set are written as %XX.
        std::string encoded;
        static const char *hex = "0123456789ABCDEF";
        for (const unsigned char c : passwordFile) {
            if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~' || c == '/')
                encoded += char(c);
            else {
                encoded += '%';
                encoded += hex[c >> 4];
                encoded += hex[c & 15];
            }
        }
        return {connection + (connection.find('?') == std::string::npos ? "?" : "&") + "passfile=" + encoded, {}};
    }
    return {connection + " passfile=" + connectionValue(passwordFile), {}};
}

} // namespace vx
