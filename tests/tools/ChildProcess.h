/*
 * Starts a program with posix_spawn and gives a test its output, its exit code and a way to signal
 * it. The constructor connects the pipes and sets m_pid, which started() checks. readLine() and
 * wait() both pull bytes through readSome() into m_stdout, and readLine() removes the lines it
 * hands out, so out() lacks them. wait() also collects stderr, reaps the process and records
 * m_status, which tells the destructor that nothing is left to kill.
 */
#pragma once

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <map>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace vx::test {

// Runs a program with its stdin on /dev/null and its stdout and stderr in
// pipes; the destructor kills what is still running, so no test leaves a
// process behind.
class ChildProcess final {
public:
    // `environment` entries replace or add variables; a nullopt value removes one.
    ChildProcess(const std::vector<std::string> &argv,
                 const std::map<std::string, std::optional<std::string>> &environment = {})
    {
        int out[2], err[2];
        ::pipe2(out, O_CLOEXEC);
        ::pipe2(err, O_CLOEXEC);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        // dup2 clears close-on-exec on the copy, so the child keeps 1 and 2 while the O_CLOEXEC
        // pipe ends vanish at exec.
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_adddup2(&actions, err[1], 2);
        std::vector<std::string> env;
        // Names listed in `environment` are left out here, so a replaced variable does not appear
        // twice and one mapped to nullopt is gone.
        for (char **e = environ; *e; ++e) {
            const std::string entry = *e;
            if (!environment.count(entry.substr(0, entry.find('='))))
                env.push_back(entry);
        }
        for (const auto &[name, value] : environment)
            if (value)
                env.push_back(name + "=" + *value);
        std::vector<char *> args, envp;
        for (const auto &a : argv)
            args.push_back(const_cast<char *>(a.c_str()));
        args.push_back(nullptr);
        // These pointers lead into the strings of `env`, so `env` must be complete by now: a later
        // push_back could move them.
        for (const auto &e : env)
            envp.push_back(const_cast<char *>(e.c_str()));
        envp.push_back(nullptr);
        if (posix_spawn(&m_pid, argv[0].c_str(), &actions, nullptr, args.data(), envp.data()) != 0)
            m_pid = -1;
        // The parent must also drop its write ends, for a pipe reports its end only when no writer
        // is left; otherwise wait() would run to its limit.
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        ::close(err[1]);
        m_out = out[0];
        m_err = err[0];
    }

    ~ChildProcess()
    {
        // After wait() the pid is free for reuse, so a kill here could hit a stranger.
        if (m_pid > 0 && !m_status) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        ::close(m_out);
        ::close(m_err);
    }
    ChildProcess(const ChildProcess &) = delete;
    ChildProcess &operator=(const ChildProcess &) = delete;

    bool started() const { return m_pid > 0; }
    void signal(int number) const { ::kill(m_pid, number); }

    // One line of stdout, or nullopt when none came within the time.
    std::optional<std::string> readLine(std::chrono::milliseconds within)
    {
        const auto end = std::chrono::steady_clock::now() + within;
        while (true) {
            // One read can bring several lines: from "a\nb\n" this call returns "a" and the next
            // finds "b" without reading.
            if (const auto at = m_stdout.find('\n'); at != std::string::npos) {
                std::string line = m_stdout.substr(0, at);
                m_stdout.erase(0, at + 1);
                return line;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            if (left.count() <= 0 || !readSome(m_out, m_stdout, static_cast<int>(left.count())))
                return std::nullopt;
        }
    }

    // Waits for the end (killing the process after `limit`) and returns the
    // exit code, or -signal when it died of a signal.
    int wait(std::chrono::milliseconds limit = std::chrono::seconds(20))
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        bool outOpen = true, errOpen = true;
        // Both pipes are drained before waitpid, because a child that fills a pipe nobody reads
        // would block and never exit.
        while (outOpen || errOpen) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            if (left.count() <= 0) {
                ::kill(m_pid, SIGKILL);
                break;
            }
            pollfd fds[2] = {{m_out, static_cast<short>(outOpen ? POLLIN : 0), 0},
                             {m_err, static_cast<short>(errOpen ? POLLIN : 0), 0}};
            if (::poll(fds, 2, static_cast<int>(left.count())) <= 0)
                continue;
            if (fds[0].revents)
                outOpen = readSome(m_out, m_stdout, 0);
            if (fds[1].revents)
                errOpen = readSome(m_err, m_stderr, 0);
        }
        int status = 0;
        ::waitpid(m_pid, &status, 0);
        m_status = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
        return *m_status;
    }

    const std::string &out() const { return m_stdout; }
    const std::string &err() const { return m_stderr; }

private:
    // Returns false at end of stream, on an error, or when a nonzero timeout runs out. With a
    // timeout of 0 an empty pipe counts as still open, so readLine() tests for expiry before it
    // calls.
    static bool readSome(int fd, std::string &into, int timeoutMs)
    {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, timeoutMs) <= 0)
            return timeoutMs == 0;
        char buffer[4096];
        const auto n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0)
            return false;
        into.append(buffer, static_cast<std::size_t>(n));
        return true;
    }

    pid_t m_pid = -1;
    int m_out = -1;
    int m_err = -1;
    std::string m_stdout;
    std::string m_stderr;
    std::optional<int> m_status;
};

} // namespace vx::test
