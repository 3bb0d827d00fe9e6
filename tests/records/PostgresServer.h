#pragma once

#include <memory>
#include <string>

namespace vx::test {

// A throw-away PostgreSQL server from the packaged binaries: a cluster made
// by initdb in a temporary folder, one postgres process on a free port of
// 127.0.0.1, stopped and removed again with this object. Run as root, both
// run as the "postgres" system user (they refuse root), and the postgres
// process is told to stop when the test process dies.
class PostgresServer final {
public:
    // The one server of this test process, started on first use; none (and
    // a reason in skipReason) when the binaries are missing or it failed.
    static PostgresServer *shared(std::string &skipReason);

    ~PostgresServer();
    PostgresServer(const PostgresServer &) = delete;
    PostgresServer &operator=(const PostgresServer &) = delete;

    // A libpq connection string for a new, empty database.
    std::string freshDatabase();
    std::string connectionString(const std::string &database) const;
    int port() const { return m_port; }

    // Whether the binaries are there at all.
    static std::string binFolder();

private:
    PostgresServer() = default;
    bool start(std::string &error);
    void stop();

    std::string m_dir;
    int m_port = 0;
    int m_pid = -1;
    int m_databases = 0;
};

} // namespace vx::test
