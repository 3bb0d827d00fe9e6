// A real PostgreSQL session ended from the server's side: what the console
// does meanwhile waits, the session is opened again and nothing is lost.
#include "PostgresServer.h"
#include "RecordsRig.h"
#include "records/SociRecordsStore.h"

#include <libpq-fe.h>

#include <gtest/gtest.h>

namespace vx::test {
namespace {

using namespace std::chrono_literals;

// Ends every other session on `database`, as an administrator's
// pg_terminate_backend or a server restart does.
int endSessions(const std::string &adminConnection, const std::string &database)
{
    // libpq hands back a connection object even when connecting fails, so PQfinish runs on both
    // paths. The result stays -1 if the connection or the query fails, which keeps failure apart
    // from 0, no session found.
    PGconn *connection = PQconnectdb(adminConnection.c_str());
    int ended = -1;
    if (PQstatus(connection) == CONNECTION_OK) {
        const char *values[] = {database.c_str()};
        PGresult *result = PQexecParams(connection,
                                        "SELECT count(*) FROM (SELECT pg_terminate_backend(pid) FROM "
                                        "pg_stat_activity WHERE datname = $1 AND pid <> pg_backend_pid()) AS t",
                                        1, nullptr, values, nullptr, nullptr, 0);
        if (PQresultStatus(result) == PGRES_TUPLES_OK)
            ended = std::stoi(PQgetvalue(result, 0, 0));
        PQclear(result);
    }
    PQfinish(connection);
    return ended;
}

TEST(RecordsReconnectTest, ASessionEndedByTheServerIsOpenedAgainAndNothingIsLost)
{
    std::string reason;
    PostgresServer *server = PostgresServer::shared(reason);
    if (!server)
        GTEST_SKIP() << reason;
    const std::string connection = server->freshDatabase();
    // Cuts out the name after the 7 characters of "dbname=". In "host=h dbname=t1 user=u" the key
    // is at 7 and the next blank at 16, so 16 - 7 - 7 = 2 characters, "t1". With no blank after it
    // the length is huge and substr stops at the end of the string.
    const std::string database = connection.substr(connection.find("dbname=") + 7,
                                                   connection.find(' ', connection.find("dbname=")) -
                                                       connection.find("dbname=") - 7);
    ManualScheduler scheduler;
    FakeAlerts alerts;
    // Declared before records, so the folder holding the journal is removed only after the records
    // are destroyed.
    TempDir dir;
    AsyncRecords::Options options;
    options.journal = dir.path() / AsyncRecords::kJournalName;
    AsyncRecords records(
        scheduler, alerts,
        [connection] {
            auto opened = SociRecordsStore::openPostgreSQL(connection);
            return AsyncRecords::OpenAttempt{std::move(opened.store), opened.error, {}, false};
        },
        options);
    records.write(RefreshWrite{"192.0.2.1:28960", {{"1111", "Bob", "198.51.100.1:28960"}}, 100});
    ConsoleBan ban{0, "192.0.2.1:28960", "1111", "Bob", "aimbot", "ann", 100, {}, {}, {}};
    records.write(BanWrite{ban});
    // The answer itself is not looked at; this read gives the records the ban list they fall back
    // on once the session is gone.
    records.activeBans("192.0.2.1:28960", 150, [](std::vector<ConsoleBan>, RecordsResult) {});
    settle(records, scheduler);
    ASSERT_EQ(records.status().state, RecordsStatus::State::Available);

    // Exactly one session ended: the records hold a single one on this database, and it is now
    // cut.
    ASSERT_EQ(endSessions(server->connectionString("postgres"), database), 1);
    // These three writes are the ones counted as waiting below. The "lift" is only an entry in the
    // action log and does not touch Bob's ban.
    records.write(ActionWrite{{0, 200, "ann", "192.0.2.1:28960", "kick", "2222", "Ann", "spam", 0, "ok"}});
    records.write(RefreshWrite{"192.0.2.1:28960", {{"2222", "Ann", "198.51.100.2:28960"}}, 200});
    records.write(ActionWrite{{0, 210, "ann", "192.0.2.1:28960", "lift", "1111", "Bob", "", 0, "ok"}});
    std::vector<ConsoleBan> meanwhile;
    // The callback gets both the unreachable mark and a list. It runs during the settle below, so
    // meanwhile must not be read before that.
    records.activeBans("192.0.2.1:28960", 220, [&](std::vector<ConsoleBan> bans, RecordsResult result) {
        EXPECT_TRUE(result.unreachable) << result.error;
        meanwhile = std::move(bans);
    });
    settle(records, scheduler);
    EXPECT_EQ(records.status().state, RecordsStatus::State::Unavailable);
    EXPECT_EQ(records.status().waiting, 3u);
    EXPECT_EQ(alerts.shown.size(), 1u);
    // Bob's ban is still kept from the list read before.
    ASSERT_EQ(meanwhile.size(), 1u);
    EXPECT_EQ(meanwhile[0].guid, "1111");

    // The settle above moves the clock by 0 ms, which leaves the state unavailable; this second
    // lets the records open the session again.
    scheduler.advance(1s);
    settle(records, scheduler);
    EXPECT_EQ(records.status().state, RecordsStatus::State::Available);
    EXPECT_EQ(records.status().waiting, 0u);

    // A store of its own reads what really reached the database, not what the records hold in
    // memory.
    auto check = SociRecordsStore::openPostgreSQL(connection);
    ASSERT_TRUE(check.store) << check.error;
    const auto actions = check.store->actions({});
    ASSERT_EQ(actions.size(), 2u);
    // Newest first: the lift at 210 comes before the kick at 200, each stored once.
    EXPECT_EQ(actions[0].what, "lift");
    EXPECT_EQ(actions[1].what, "kick");
    EXPECT_EQ(check.store->searchPlayers("Ann").size(), 1u);
    // Bob's ban has no end and was only logged as lifted, so it is still active at 300, and only
    // once.
    EXPECT_EQ(check.store->activeBans("", 300).size(), 1u);
}

} // namespace
} // namespace vx::test
