#pragma once

#include "records/RecordsStore.h"

#include <memory>
#include <string>

namespace vx {

class Alerts;
class Paths;
class Preferences;

// Opens the records the preferences ask for. When they cannot be opened the
// administrator is told once and the console goes on without records (none
// is returned).
class RecordsOpener final {
public:
    static constexpr const char *kEngineKey = "recordsEngine"; // "sqlite" (default) or "postgresql"
    static constexpr const char *kConnectionKey = "recordsPostgresConnection";
    static constexpr const char *kPasswordFileKey = "recordsPostgresPasswordFile";
    static constexpr const char *kFileName = "Records.sqlite";
    static constexpr const char *kAlertTitle = "Records Unavailable";
    static constexpr std::size_t kMaximumPasswordFileBytes = 64 * 1024;

    RecordsOpener(Preferences &preferences, Paths &paths, Alerts &alerts);

    std::unique_ptr<RecordsStore> open();

    // The connection string to hand to libpq, or an error: a string that
    // holds a password is refused (it would sit in the preferences in
    // clear); the password comes from PGPASSWORD or a password file, which
    // is either in libpq's form ("host:port:database:user:password" lines)
    // or holds just the password on its first line.
    struct Connection {
        std::string text;
        std::string error;
    };
    static Connection postgresConnection(const std::string &connection, const std::string &passwordFile);

private:
    std::unique_ptr<RecordsStore> openSQLite();
    std::unique_ptr<RecordsStore> openPostgreSQL();

    Preferences &m_preferences;
    Paths &m_paths;
    Alerts &m_alerts;
};

} // namespace vx
