// vantorelix-rcon: sends one console command to a game server and prints
// the reply, or loads a configuration file into it (--exec). The exit status
// is the exchange's result code (0 to 5); wrong usage exits 64. The
// password never comes from the command line, where every user of the
// machine could read it in the process list.
#include "ExecConfig.h"
#include "base/TextUtils.h"
#include "base/VersionText.h"
#include "transport/HostResolution.h"
#include "transport/RCon.h"
#include "platform/ProcessSafety.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace {

// Lies outside the 0 to 5 of the exchange's result codes, so a script can tell wrong usage from a
// failed exchange.
constexpr int kUsageExit = 64;
constexpr const char *kPasswordVariable = "VANTORELIX_RCON_PASSWORD";

const char *kUsage =
    "usage: vantorelix-rcon [--password-file FILE] HOST PORT COMMAND...\n"
    "       vantorelix-rcon [--password-file FILE] --exec CONFIG HOST PORT\n"
    "       vantorelix-rcon --help | --version\n"
    "Sends COMMAND (its words joined with single spaces) to the game server at\n"
    "HOST (a host name or a dotted IPv4 address) and PORT, and prints the reply\n"
    "without colour codes. A name is looked up once, before anything is sent.\n"
    "A command that loads a map (map, map_rotate, map_restart, fast_restart,\n"
    "devmap) is sent once and its reply awaited for up to 30 seconds while the\n"
    "server loads the map.\n"
    "A read (dvardump, status, teamstatus, serverinfo, or a single word that is\n"
    "not a command, i.e. a dvar name) is sent up to three times, half a second\n"
    "apart; any other command is sent again only after 2 seconds without a reply,\n"
    "so that a slow server does not run it twice.\n"
    "--exec CONFIG loads the configuration file CONFIG into the server as the\n"
    "console's Load button does: every setting line in file order, as many in one\n"
    "request as fit. It prints one line for each setting that was refused, failed\n"
    "or was skipped (\"line 12: g_motd: refused: ...\"), then a last line such as\n"
    "\"287 of 300 settings set; 3 refused; 10 lines skipped\", and exits 0 when\n"
    "every setting was set, 5 when any was not, 1 to 5 as below when the server\n"
    "could not be reached, 64 when CONFIG cannot be read.\n"
    "The rcon password comes from the environment variable VANTORELIX_RCON_PASSWORD\n"
    "when it is set (even empty), else from the first line of FILE, else from a\n"
    "prompt when standard input is a terminal.\n"
    "Exit status: 0 success, 1 timed out, 2 invalid password, 3 invalid packet,\n"
    "4 empty reply, 5 other error, 64 wrong usage.\n";

// Writes to standard error, so a caller that captures the output gets no help text in place of a
// reply. An empty problem prints the help alone. The exit status is returned so that main can end
// with "return usage(...)".
int usage(const std::string &problem)
{
    if (!problem.empty())
        std::fprintf(stderr, "vantorelix-rcon: %s\n", problem.c_str());
    std::fputs(kUsage, stderr);
    return kUsageExit;
}

// Global because a signal handler gets no argument but the signal number. promptPassword fills it
// before it installs the handler.
termios g_savedTerminal;
// This type is what the language lets a handler read while the interrupted code may be writing it.
volatile std::sig_atomic_t g_echoOff = 0;

// Ctrl-C at the prompt must not leave the terminal without echo.
void restoreTerminalAndExit(int signal)
{
    // The handler stays installed after the prompt, so it restores the settings only while echo is
    // really off.
    if (g_echoOff)
        ::tcsetattr(STDIN_FILENO, TCSANOW, &g_savedTerminal);
    // With the default action back in place the raised signal ends the process, and the parent
    // sees a death by that signal. Without this line the signal would come back to this handler.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// Returns false when the terminal's settings cannot be read or the input ends before any
// character. Just pressing Enter counts as success with an empty password.
bool promptPassword(std::string &password)
{
    if (::tcgetattr(STDIN_FILENO, &g_savedTerminal) != 0)
        return false;
    std::signal(SIGINT, restoreTerminalAndExit);
    std::signal(SIGTERM, restoreTerminalAndExit);
    // Starts from the saved settings and clears echo alone, so line editing and the Ctrl-C key
    // stay as they were.
    termios quiet = g_savedTerminal;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    // The prompt goes to standard error because standard output is for the server's reply.
    std::fputs("Password: ", stderr);
    std::fflush(stderr);
    // Set before echo goes off and cleared only after it is back on. A signal between the two
    // steps then at worst restores settings that are already in place; in the other order it could
    // leave the terminal silent.
    g_echoOff = 1;
    ::tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    char buffer[1024];
    const bool read = std::fgets(buffer, sizeof buffer, stdin) != nullptr;
    ::tcsetattr(STDIN_FILENO, TCSANOW, &g_savedTerminal);
    g_echoOff = 0;
    // The user's Enter was not echoed, so the cursor is still on the prompt's line.
    std::fputs("\n", stderr);
    if (!read)
        return false;
    password = buffer;
    // Only line ends are removed; trailing spaces belong to the password.
    while (!password.empty() && (password.back() == '\n' || password.back() == '\r'))
        password.pop_back();
    return true;
}

// Reads up to the first newline or the end of the file, so a file without a final newline works
// too. An empty file succeeds with an empty line.
bool readFirstLine(const char *path, std::string &line)
{
    FILE *file = std::fopen(path, "rb");
    if (!file)
        return false;
    line.clear();
    // An int, so that EOF stays distinct from a byte of value 255.
    int c;
    while ((c = std::fgetc(file)) != EOF && c != '\n')
        line += static_cast<char>(c);
    // EOF also stands for a read error; the stream has to be asked before it is closed.
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    // Drops the carriage return of a file with Windows line ends.
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return !failed;
}

// Accepts digits only, so "+80" and " 80" are refused. The limit of five characters keeps atoi
// within range: "99999" converts and then fails the check against 65535, as "0" fails the one
// against 1.
bool parsePort(const char *text, std::int64_t &port)
{
    if (*text == '\0' || std::strlen(text) > 5)
        return false;
    for (const char *c = text; *c; ++c)
        if (*c < '0' || *c > '9')
            return false;
    port = std::atoi(text);
    return port >= 1 && port <= 65535;
}

} // namespace

int main(int argc, char **argv)
{
    // It holds the password from its options or file: no core dump.
    vx::protectProcess();
    int at = 1;
    const char *passwordFile = nullptr;
    const char *configFile = nullptr;
    // Options are recognised only before HOST. The loop stops at the first word without "--", so
    // later words of COMMAND may begin with dashes. Afterwards argv[at] is HOST.
    while (at < argc && std::strncmp(argv[at], "--", 2) == 0) {
        const std::string option = argv[at];
        if (option == "--") {
            ++at;
            break;
        }
        if (option == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (option == "--version") {
            std::puts(vx::versionText("vantorelix-rcon").c_str());
            return 0;
        }
        // An option that is the last word has no value to take and ends in the usage error below.
        if (option == "--password-file" && at + 1 < argc) {
            passwordFile = argv[at + 1];
            at += 2;
            continue;
        }
        if (option == "--exec" && at + 1 < argc) {
            configFile = argv[at + 1];
            at += 2;
            continue;
        }
        return usage("unknown option " + option);
    }
    // --exec needs HOST and PORT, a plain call also at least one word of COMMAND.
    if (argc - at < (configFile ? 2 : 3))
        return usage("");
    if (configFile && argc - at > 2)
        return usage("--exec takes no COMMAND");
    const std::string host = argv[at];
    std::int64_t port = 0;
    if (!parsePort(argv[at + 1], port))
        return usage(std::string("bad port ") + argv[at + 1]);
    std::string command;
    // The words "say" and "hello there" become "say hello there"; the shell's quoting is not
    // passed on.
    for (int i = at + 2; i < argc; ++i)
        command += (i == at + 2 ? "" : " ") + std::string(argv[i]);
    // Before the password is asked for: a host that cannot be reached needs none.
    const vx::ResolvedHost resolved = vx::resolveHost(host);
    if (!resolved.ok()) {
        std::fprintf(stderr, "%s\n", resolved.error.c_str());
        return static_cast<int>(vx::RConResultError);
    }

    std::string password;
    // getenv gives null only for an unset variable, so an empty value is taken as the password and
    // the file is not read.
    if (const char *fromEnvironment = std::getenv(kPasswordVariable)) {
        password = fromEnvironment;
    } else if (passwordFile) {
        if (!readFirstLine(passwordFile, password)) {
            std::fprintf(stderr, "vantorelix-rcon: cannot read the password file %s\n", passwordFile);
            return kUsageExit;
        }
    } else if (::isatty(STDIN_FILENO)) {
        if (!promptPassword(password)) {
            std::fputs("vantorelix-rcon: no password entered\n", stderr);
            return kUsageExit;
        }
    } else {
        std::fprintf(stderr,
                     "vantorelix-rcon: no rcon password: set %s or pass --password-file FILE "
                     "(standard input is not a terminal, so there is no prompt)\n",
                     kPasswordVariable);
        return kUsageExit;
    }

    // Both ways of sending get the resolved address instead of the name the user typed.
    if (configFile)
        return vx::execConfigFile(configFile, resolved.address, port, password);

    const vx::RConReply reply = vx::RCon::sendTo(resolved.address, port, password, command);
    if (reply.ok()) {
        // Printed as plain text, as the game's console shows it.
        const std::string text = vx::stringByStrippingColorCodes(reply.text);
        // Written by length, so a zero byte in the reply would not cut it short.
        std::fwrite(text.data(), 1, text.size(), stdout);
    } else {
        // A failure's text goes to standard error, which leaves standard output empty.
        std::fputs(reply.text.c_str(), stderr);
        if (reply.text.empty() || reply.text.back() != '\n')
            std::fputc('\n', stderr);
    }
    std::fflush(stdout);
    return static_cast<int>(reply.code);
}
