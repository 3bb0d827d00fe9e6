// Opening the records the preferences ask for, and what happens when that fails.
#include "records/RecordsOpener.h"
#include "records/SociRecordsStore.h"

#include <libpq-fe.h>

#include <map>
#include "PostgresServer.h"
#include "fakes/FakeAlerts.h"
#include "fakes/FileText.h"
#include "fakes/MemoryPreferences.h"
#include "fakes/TempPaths.h"
#include "records/RecordsEngine.h"

#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/stat.h>

namespace vx::test {
namespace {

namespace fs = std::filesystem;

class RecordsOpenerTest : public ::testing::Test {
protected:
    fs::path file() { return paths.dataFolder() / RecordsOpener::kFileName; }

    MemoryPreferences prefs;
    TempPaths paths;
    FakeAlerts alerts;
    // Built from the three members above, so it has to stay declared after them: members are
    // initialised in the order of their declaration.
    RecordsOpener opener{prefs, paths, alerts};
};

// The data folder's name holds a blank; the file is made there in WAL mode,
// and it and its journal files are the owner's alone, whatever the umask
// and whatever its mode before.
TEST_F(RecordsOpenerTest, SQLiteIsTheDefaultInTheDataFolder)
{
    // A file from before, readable by all, is narrowed too.
    writeFileText(file(), "");
    fs::permissions(file(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                fs::perms::others_read);
    // A umask of 0 takes no bits away, so the 0600 checked below has to come from the code that
    // makes the files. The umask belongs to the whole process and is put back right after the
    // open.
    const mode_t umask = ::umask(0);
    auto store = opener.open();
    ::umask(umask);
    ASSERT_TRUE(store);
    EXPECT_TRUE(alerts.shown.empty());
    // This write makes sure the journal files are in use. Their modes are read while the store is
    // open, because SQLite normally removes both files when the last connection closes.
    ASSERT_TRUE(store->recordRefresh("s", {{"1", "Ann", "a"}}, 1).ok);
    for (const char *suffix : {"", "-wal", "-shm"}) {
        struct stat st {};
        ASSERT_EQ(::stat((file().string() + suffix).c_str(), &st), 0) << suffix;
        EXPECT_EQ(st.st_mode & 0777, 0600u) << suffix;
    }
    store.reset();
    ASSERT_TRUE(fs::exists(file()));

    // WAL mode is stored in the database file itself, so a separate connection can read it back
    // after the store is closed.
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(file().c_str(), &db), SQLITE_OK);
    sqlite3_stmt *st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &st, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)), "wal");
    sqlite3_finalize(st);
    sqlite3_close(db);
}

TEST_F(RecordsOpenerTest, ADamagedFileIsKeptAsideAndTheConsoleGoesOn)
{
    // The bytes lack the header every SQLite file starts with, so this is damage at the very
    // beginning of the file.
    writeFileText(file(), std::string(8192, 'x'));
    EXPECT_FALSE(opener.open());
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_EQ(alerts.shown[0].title, "Records Unavailable");
    EXPECT_NE(
        alerts.shown[0].text.find("\"Records.sqlite\" is damaged. It was kept aside as \"Records.sqlite.damaged-"),
        std::string::npos)
        << alerts.shown[0].text;

    EXPECT_FALSE(fs::exists(file()));
    // The text after "damaged-" is not fixed, so the copy is looked for by its prefix. There must
    // be exactly one, with the bytes unchanged.
    int aside = 0;
    for (const auto &entry : fs::directory_iterator(paths.dataFolder()))
        if (entry.path().filename().string().rfind("Records.sqlite.damaged-", 0) == 0) {
            ++aside;
            EXPECT_EQ(readFileText(entry.path()), std::string(8192, 'x'));
        }
    EXPECT_EQ(aside, 1);

    // The next start begins a new file.
    EXPECT_TRUE(opener.open());
    // Still the one alert from the first open: starting over with a new file raises none.
    EXPECT_EQ(alerts.shown.size(), 1u);
}

// Sound at its start, damaged further in: found at open, not at the first
// write that reaches the damaged pages.
TEST_F(RecordsOpenerTest, AFileDamagedInItsMiddleIsFoundAtOnce)
{
    {
        // The inner scope closes the store before the file is read, so the pages still in the
        // write-ahead log are moved into the main file first.
        auto store = opener.open();
        ASSERT_TRUE(store);
        std::vector<PlayerSighting> many;
        for (int i = 0; i < 3000; ++i)
            many.push_back({std::to_string(10000 + i), "Player " + std::to_string(i), "198.51.100.7:28960"});
        ASSERT_TRUE(store->recordRefresh("s", many, 1).ok);
    }
    std::string bytes = readFileText(file());
    // Guards the overwrite below. At just over 65536 bytes the middle lies near 32768 and the 8192
    // bytes end near 40960, so the header stays whole and the write stays inside the file.
    ASSERT_GT(bytes.size(), 64u * 1024);
    std::fill(bytes.begin() + std::ptrdiff_t(bytes.size() / 2), bytes.begin() + std::ptrdiff_t(bytes.size() / 2 + 8192),
              '\x5a');
    writeFileText(file(), bytes);

    EXPECT_FALSE(opener.open());
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_NE(alerts.shown[0].text.find("is damaged. It was kept aside"), std::string::npos) << alerts.shown[0].text;
    EXPECT_FALSE(fs::exists(file()));
}

TEST_F(RecordsOpenerTest, AConnectionStringWithAPasswordIsRefused)
{
    // libpq reads a dbname holding '=' or a URI as a connection of its own.
    for (const std::string connection :
         {"host=db user=ann password=secret dbname=records", "postgresql://ann:secret@db/records",
          "postgresql://db/records?password=x", "dbname='x password=y'", "host=db dbname='postgresql://a:b@db/r'",
          "postgresql://db/?dbname=x%20password%3Dy"}) {
        // The cases cover a password as a keyword, in the user part of a URI, as a query
        // parameter, and nested in dbname. The last one shows only after decoding:
        // x%20password%3Dy becomes "x password=y".
        const auto result = RecordsOpener::postgresConnection(connection, "");
        EXPECT_EQ(result.text, "") << connection;
        EXPECT_NE(result.error.find("holds a password"), std::string::npos) << connection;
    }
    prefs.setString(RecordsOpener::kEngineKey, "postgresql");
    prefs.setString(RecordsOpener::kConnectionKey, "host=db password=secret");
    EXPECT_FALSE(opener.open());
    ASSERT_EQ(alerts.shown.size(), 1u);
    // The alert may say that a password was found but must not repeat it on screen.
    EXPECT_EQ(alerts.shown[0].text.find("secret"), std::string::npos);
}

TEST_F(RecordsOpenerTest, APasswordFileIsNamedAsAValue)
{
    EXPECT_EQ(RecordsOpener::postgresConnection("host=db dbname=records", "").text, "host=db dbname=records");
    // In the keyword form the blank calls for single quotes, and a quote or backslash inside them
    // takes a backslash in front: it's\pass becomes it\'s\\pass.
    EXPECT_EQ(RecordsOpener::postgresConnection("host=db", "/home/a b/it's\\pass").text,
              "host=db passfile='/home/a b/it\\'s\\\\pass'");
    // In the URI form the blank becomes %20 while slashes stay. The first parameter follows a
    // question mark; the next case already has one, so passfile is joined with an ampersand.
    EXPECT_EQ(RecordsOpener::postgresConnection("postgresql://db/records", "/home/a b/.pgpass").text,
              "postgresql://db/records?passfile=/home/a%20b/.pgpass");
    EXPECT_EQ(RecordsOpener::postgresConnection("postgresql://db/r?sslmode=require", "/p").text,
              "postgresql://db/r?sslmode=require&passfile=/p");
    EXPECT_EQ(RecordsOpener::postgresConnection("dbname='a b' sslmode=require", "").text, "dbname='a b' sslmode=require");
    // An unclosed quote and an empty string both give an error, not a connection to some default
    // database.
    EXPECT_NE(RecordsOpener::postgresConnection("host='db", "").error, "");
    EXPECT_NE(RecordsOpener::postgresConnection("", "").error, "");
}

// Every connection is bounded: what the string leaves open gets a limit,
// what it sets stays, and every value reads back as it was.
TEST(BoundedConnectionTest, LimitsWhatTheStringLeavesOpen)
{
    // Lets libpq itself parse the bounded string and keeps the options that have a value. If
    // parsing fails the pointer is null, the loop does not run and the empty map makes the
    // comparisons below fail.
    auto options = [](const std::string &text) {
        std::map<std::string, std::string> values;
        PQconninfoOption *parsed = PQconninfoParse(SociRecordsStore::boundedConnection(text).c_str(), nullptr);
        for (const PQconninfoOption *o = parsed; o && o->keyword; ++o)
            if (o->val)
                values[o->keyword] = o->val;
        PQconninfoFree(parsed);
        return values;
    };
    const std::string plain = "host=db dbname=records application_name='it\\'s \\\\ ours'";
    const std::string uri = "postgresql://db:6543/r?connect_timeout=3&sslmode=require";
    // The plain string sets no limits and gets them: 10 seconds to connect, and 15000 milliseconds
    // for unacknowledged data. The URI sets connect_timeout=3 and keeps it, yet still gains the
    // tcp_user_timeout it left open.
    const struct {
        const std::string &connection;
        const char *key;
        const char *value;
    } cases[] = {
        {plain, "host", "db"},         {plain, "dbname", "records"},        {plain, "application_name", "it's \\ ours"},
        {plain, "connect_timeout", "10"}, {plain, "tcp_user_timeout", "15000"}, {plain, "keepalives_idle", "15"},
        {uri, "host", "db"},           {uri, "port", "6543"},               {uri, "connect_timeout", "3"},
        {uri, "sslmode", "require"},   {uri, "tcp_user_timeout", "15000"},
    };
    // Indexing the map with a missing key yields an empty string, so an option that was never set
    // fails here as a plain mismatch.
    for (const auto &c : cases)
        EXPECT_EQ(options(c.connection)[c.key], c.value) << c.connection << ": " << c.key;
}

// A password file in libpq's form is named to libpq; one that holds just
// the password gives it, its first line only.
TEST_F(RecordsOpenerTest, APasswordFileHoldsLinesOrJustThePassword)
{
    const fs::path pgpass = paths.dataFolder() / "pgpass";
    // Lines of host, port, database, user and password parted by colons, with a comment line
    // before them. The backslash in s\:cret marks a colon that belongs to the password.
    writeFileText(pgpass, "# team database\ndb:5432:records:ann:s\\:cret\n*:*:*:*:other\n");
    EXPECT_EQ(RecordsOpener::postgresConnection("host=db", pgpass.string()).text,
              "host=db passfile=" + std::string("'") + pgpass.string() + "'");
    const fs::path plain = paths.dataFolder() / "password";
    // One colon is too few for the five fields, so the file counts as a bare password. Either line
    // ending is cut off, and "next" on the second line is ignored.
    for (const std::string contents : {"it's:a\\secret", "it's:a\\secret\n", "it's:a\\secret\r\nnext\n"}) {
        writeFileText(plain, contents);
        EXPECT_EQ(RecordsOpener::postgresConnection("host=db", plain.string()).text,
                  "host=db password='it\\'s:a\\\\secret'")
            << contents;
        // The same password in a URI is percent-encoded: the quote becomes %27, the colon %3A and
        // the backslash %5C.
        EXPECT_EQ(RecordsOpener::postgresConnection("postgresql://db/r", plain.string()).text,
                  "postgresql://db/r?password=it%27s%3Aa%5Csecret")
            << contents;
    }
}

TEST_F(RecordsOpenerTest, PostgreSQLFromThePreferences)
{
    std::string reason;
    PostgresServer *server = PostgresServer::shared(reason);
    // Without a PostgreSQL server to use the test is skipped with the reason, not failed.
    if (!server)
        GTEST_SKIP() << reason;
    prefs.setString(RecordsOpener::kEngineKey, "postgresql");
    prefs.setString(RecordsOpener::kConnectionKey, server->freshDatabase());
    auto store = opener.open();
    ASSERT_TRUE(store) << (alerts.shown.empty() ? "" : alerts.shown[0].text);
    EXPECT_EQ(store->schemaVersion(), kRecordsSchemaVersion);

    // An unreachable server is reported, not waited on without end.
    prefs.setString(RecordsOpener::kConnectionKey, "host=127.0.0.1 port=1 dbname=x connect_timeout=2");
    // The same opener picks up the changed connection string, so the preferences are read at each
    // open. The one alert counted below also shows that the first open raised none.
    EXPECT_FALSE(opener.open());
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_NE(alerts.shown[0].text.find("could not open its records on PostgreSQL"), std::string::npos);
}

} // namespace
} // namespace vx::test
