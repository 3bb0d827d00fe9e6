/*
 * Runs a private PostgreSQL server for the tests by starting the installed binaries as child
 * processes. The first call of shared() creates the cluster with initdb, starts postgres on a free
 * loopback port and polls until it accepts connections; later calls return the same server or the
 * same reason for having none. Everything on disk lives in one temporary folder, which holds the
 * data, the socket and the log. stop() ends the process before it removes that folder. Tests keep
 * apart by asking freshDatabase() for a database each.
 */
#include "PostgresServer.h"

#include <libpq-fe.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <grp.h>
#include <thread>
#include <vector>

namespace vx::test {

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A port the system hands out now; free again the moment it is closed.
int freePort()
{
    // Returns 0 when no socket or port can be had. Another process may take the port once it is
    // closed here, which is why start() tries more than once.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return 0;
    // The port stays zero, which asks the system to choose one at bind; getsockname then tells
    // which it was.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}

struct Account {
    bool switchUser = false;
    uid_t uid = 0;
    gid_t gid = 0;
    std::string name;
};

// Without root the default comes back and children keep the current user. Root with no "postgres"
// user gives the same default, so start() checks for that case itself.
Account runAccount()
{
    Account account;
    if (::geteuid() != 0)
        return account;
    if (const passwd *pw = ::getpwnam("postgres")) {
        account.switchUser = true;
        account.uid = pw->pw_uid;
        account.gid = pw->pw_gid;
        account.name = pw->pw_name;
    }
    return account;
}

// Starts `argv` as the account, with stdout and stderr into `log`; the child
// gets SIGINT (a fast shutdown for postgres) when this process dies.
pid_t spawn(const std::vector<std::string> &argv, const Account &account, const std::string &log)
{
    // The pointers refer into argv's strings, and execv needs the null at the end. The list is
    // built before the fork, so the child has no need to allocate for it.
    std::vector<char *> args;
    for (const auto &arg : argv)
        args.push_back(const_cast<char *>(arg.c_str()));
    args.push_back(nullptr);
    // Taken before the fork so that the child can compare it with its own parent later.
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    // The parent leaves here with the child's pid, or -1 when the fork failed; the rest runs in
    // the child alone.
    if (pid != 0)
        return pid;
    // Groups go first, because after setuid the process no longer has the right to change them. A
    // failure ends the child with 126 and never runs the program as root.
    if (account.switchUser) {
        if (::setgid(account.gid) != 0 || ::initgroups(account.name.c_str(), account.gid) != 0 ||
            ::setuid(account.uid) != 0)
            ::_exit(126);
    }
    // Set after the change of user, which would clear it.
    ::prctl(PR_SET_PDEATHSIG, SIGINT);
    // If the parent died before prctl took effect, no signal would ever come; a changed parent pid
    // shows that, and the child gives up.
    if (::getppid() != parent)
        ::_exit(125);
    // Appending lets initdb and each postgres attempt share one log. It is opened after the change
    // of user, so the file is created by the account that writes it.
    if (const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644); fd >= 0) {
        ::dup2(fd, 1);
        ::dup2(fd, 2);
        ::close(fd);
    }
    ::execv(args[0], args.data());
    ::_exit(127);
}

// Waits for the child at most `limit`; true when it has ended (status set).
bool waitFor(pid_t pid, std::chrono::milliseconds limit, int &status)
{
    // Polls every 20 ms, since waitpid has no time limit of its own. True also means the child has
    // been reaped, so its pid must not be signalled or waited for again.
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (::waitpid(pid, &status, WNOHANG) == pid)
            return true;
        std::this_thread::sleep_for(20ms);
    }
    return false;
}

// Gives at most the last 2000 bytes, where the cause of a failure usually stands, and an empty
// text when the file can't be opened.
std::string readText(const fs::path &path)
{
    std::string text;
    if (FILE *f = std::fopen(path.c_str(), "r")) {
        char buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
            text.append(buffer, n);
        std::fclose(f);
    }
    return text.size() > 2000 ? text.substr(text.size() - 2000) : text;
}

std::unique_ptr<PostgresServer> &sharedSlot()
{
    static std::unique_ptr<PostgresServer> server;
    return server;
}

} // namespace

// The first folder holding both programs wins, tried from 15 upwards; an empty string means none
// was found.
std::string PostgresServer::binFolder()
{
    for (const char *folder :
         {"/usr/lib/postgresql/15/bin", "/usr/lib/postgresql/16/bin", "/usr/lib/postgresql/17/bin"})
        if (fs::exists(fs::path(folder) / "initdb") && fs::exists(fs::path(folder) / "postgres"))
            return folder;
    return {};
}

PostgresServer *PostgresServer::shared(std::string &skipReason)
{
    // A failed start is remembered as well, so later tests get the same reason at once and don't
    // wait through another attempt.
    static bool tried = false;
    static std::string reason;
    if (!tried) {
        tried = true;
        if (binFolder().empty()) {
            reason = "PostgreSQL server binaries (initdb, postgres) not found under /usr/lib/postgresql; "
                     "install postgresql-15 (scripts/install-deps.sh) to run the PostgreSQL tests";
        } else {
            // The constructor is private, so make_unique can't be used. When start() fails,
            // leaving this block destroys the object, which removes its folder.
            std::unique_ptr<PostgresServer> server(new PostgresServer);
            std::string error;
            if (server->start(error)) {
                // This call constructs the static slot before the exit handler is registered; exit
                // works in reverse order, so the handler still finds the slot alive.
                sharedSlot() = std::move(server);
                // Stopped with the test process even when a test never ends its fixture.
                std::atexit([] { sharedSlot().reset(); });
            } else {
                reason = "PostgreSQL could not be started: " + error;
            }
        }
    }
    skipReason = reason;
    return sharedSlot().get();
}

bool PostgresServer::start(std::string &error)
{
    // mkdtemp writes the real name over the six X in place, so it needs a string of its own to
    // change.
    std::string pattern = (fs::temp_directory_path() / "vantorelix-pg-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        error = "no temporary folder";
        return false;
    }
    // Stored before the next step can fail, so that stop() removes the folder after any later
    // error.
    m_dir = pattern;
    const Account account = runAccount();
    if (::geteuid() == 0 && !account.switchUser) {
        error = "running as root and there is no \"postgres\" user to run the server as";
        return false;
    }
    // mkdtemp leaves the folder open to its owner only, and the postgres user could not enter it
    // while root owns it.
    if (account.switchUser && ::chown(m_dir.c_str(), account.uid, account.gid) != 0) {
        error = "cannot hand the temporary folder to the postgres user";
        return false;
    }
    const std::string bin = binFolder();
    const std::string data = m_dir + "/data";
    const std::string log = m_dir + "/server.log";

    int status = 0;
    // With "trust" the server asks for no password, so the connection strings carry none.
    const pid_t initdb =
        spawn({bin + "/initdb", "-D", data, "-U", "vantorelix", "-A", "trust", "-E", "UTF8", "--locale=C", "--no-sync"},
              account, log);
    if (initdb < 0 || !waitFor(initdb, 60s, status) || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        if (initdb > 0) {
            ::kill(initdb, SIGKILL);
            ::waitpid(initdb, &status, 0);
        }
        error = "initdb failed: " + readText(log);
        return false;
    }

    // Each attempt takes a new port, because the last one may have been lost between freePort()
    // and the server's bind. A set m_pid ends the loop.
    for (int attempt = 0; attempt < 3 && m_pid < 0; ++attempt) {
        m_port = freePort();
        const pid_t pid = spawn({bin + "/postgres", "-D", data, "-p", std::to_string(m_port), "-k", m_dir, "-c",
                                 "listen_addresses=127.0.0.1", "-c", "fsync=off", "-c", "synchronous_commit=off", "-c",
                                 "full_page_writes=off"},
                                account, log);
        if (pid < 0)
            break;
        const auto end = std::chrono::steady_clock::now() + 30s;
        bool ready = false;
        while (std::chrono::steady_clock::now() < end) {
            if (::waitpid(pid, &status, WNOHANG) == pid)
                break; // ended: the port was taken after all, or a real failure
            // An open port is not enough: PQping reports OK only once the server accepts
            // connections, not while it is still starting up.
            if (PQping(connectionString("postgres").c_str()) == PQPING_OK) {
                ready = true;
                break;
            }
            std::this_thread::sleep_for(50ms);
        }
        // m_pid is set only for a server that answered. One that has already ended was reaped in
        // the loop above, so waitpid gives -1 here and nothing is killed; 0 means it still runs
        // but never became ready.
        if (ready) {
            m_pid = pid;
        } else if (::waitpid(pid, &status, WNOHANG) == 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
        }
    }
    if (m_pid < 0) {
        error = "postgres did not accept connections: " + readText(log);
        return false;
    }
    return true;
}

PostgresServer::~PostgresServer()
{
    stop();
}

// May be called after a partial start or twice: each half checks its own member and resets it when
// done.
void PostgresServer::stop()
{
    if (m_pid > 0) {
        int status = 0;
        ::kill(m_pid, SIGINT); // fast shutdown
        // A server that hasn't ended 15 seconds after the interrupt is killed, so that the folder
        // isn't removed under a running process.
        if (!waitFor(m_pid, 15s, status)) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, &status, 0);
        }
        m_pid = -1;
    }
    if (!m_dir.empty()) {
        // The error code form keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        fs::remove_all(m_dir, ec);
        m_dir.clear();
    }
}

std::string PostgresServer::connectionString(const std::string &database) const
{
    return "host=127.0.0.1 port=" + std::to_string(m_port) + " user=vantorelix dbname=" + database +
           " connect_timeout=10";
}

std::string PostgresServer::freshDatabase()
{
    // The pid and a rising counter make the name, for example records_4242_1 and then
    // records_4242_2. Lower-case letters, digits and underscores need no quoting in the SQL below.
    const std::string name = "records_" + std::to_string(::getpid()) + "_" + std::to_string(++m_databases);
    PGconn *connection = PQconnectdb(connectionString("postgres").c_str());
    if (PQstatus(connection) == CONNECTION_OK)
        PQclear(PQexec(connection, ("CREATE DATABASE " + name).c_str()));
    // libpq requires this even for a connection that failed, or its memory leaks.
    PQfinish(connection);
    return connectionString(name);
}

} // namespace vx::test
