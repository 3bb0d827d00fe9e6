#pragma once

#include "records/RecordsEngine.h"
#include "records/RecordsStore.h"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vx {

// The records on SQLite or PostgreSQL through one database library; every
// value travels as a bound parameter.
class SociRecordsStore final : public RecordsStore {
public:
    struct Opened {
        std::unique_ptr<SociRecordsStore> store;
        std::string error;
        bool corrupt = false; // SQLite: the file is not a database, or a damaged one
    };

    // A SQLite file (created when missing) in WAL mode with foreign keys on.
    static Opened openSQLite(const std::filesystem::path &file, int targetVersion = kRecordsSchemaVersion);
    // A PostgreSQL connection string (libpq form); its password comes from
    // the environment or a password file, as libpq reads them.
    static Opened openPostgreSQL(const std::string &connection, int targetVersion = kRecordsSchemaVersion);

    ~SociRecordsStore() override;

    RecordsResult recordRefresh(const std::string &server, const std::vector<PlayerSighting> &players,
                                RecordTime now) override;
    RecordsResult recordAction(const ActionRecord &action) override;
    std::vector<ActionRecord> actions(const ActionFilter &filter) override;
    std::int64_t countActions(const ActionFilter &filter) override;
    std::vector<PlayerRecord> searchPlayers(const std::string &text, int limit = 200) override;
    RecordsResult addBan(ConsoleBan &ban) override;
    RecordsResult liftBan(std::int64_t id, const std::string &by, RecordTime now) override;
    std::vector<ConsoleBan> activeBans(const std::string &server, RecordTime now) override;
    std::vector<ConsoleBan> liftExpiredBans(RecordTime now) override;
    RecordsResult recordServerRead(const ServerReadRecord &read) override;
    std::vector<ServerReadRecord> serverHistory(const std::string &server, RecordTime from, RecordTime to) override;
    int schemaVersion() override;
    RecordsResult lastResult() const override;
    RecordsResult checkWritable() override;

    // `connection` with bounds on the connection attempt and on a network
    // that stops answering, where the string sets none itself.
    static std::string boundedConnection(const std::string &connection);
    // The longest a statement may run on PostgreSQL.
    static constexpr int kPostgresStatementTimeoutMs = 10000;
    std::string notice() const override;

    // Brings the schema to `targetVersion` (never down); for an older file.
    RecordsResult migrate(int targetVersion = kRecordsSchemaVersion);
    // One statement that takes no values: upkeep, and the benchmarks that
    // fill a large store inside the database.
    RecordsResult executeStatement(const std::string &sql);
    RecordsEngineKind engineKind() const;
    // The names a server (any of them, or its address) was reached by,
    // latest first.
    std::vector<std::string> serverLabels(const std::string &server);
    // The database's plan for the search of `text` or a page of actions, one
    // line per step, to check which indexes they use.
    std::string explainSearch(const std::string &text);
    std::string explainActions(const ActionFilter &filter);
    // The last error text, for the console's log.
    const std::string &lastError() const;

private:
    struct Impl;
    explicit SociRecordsStore(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m;
};

// What the administrator is told once of a PostgreSQL connection to `host`
// (as libpq names it) without TLS; nothing for TLS or this machine.
std::string unencryptedNetworkNotice(std::string_view host, bool tls);

} // namespace vx
