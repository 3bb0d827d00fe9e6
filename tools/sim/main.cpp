// vantorelix-sim: a simulated Black Ops dedicated server on 127.0.0.1.
#include "SimFleet.h"
#include "SimStateFile.h"
#include "base/VersionText.h"
#include "platform/ProcessSafety.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

vx::SimFleet *g_fleet = nullptr; // reached only by the signal handler

// Uses the pointer without a check, so the handler may be installed only once the pointer is set.
void onSignal(int) { g_fleet->stop(); }

// Goes to standard output for --help, and to standard error after a problem with the command line.
const char *kUsage =
    "usage: vantorelix-sim --port PORT --password PASSWORD [--count N] [--state FILE] [--transcript FILE]\n"
    "                      [--no-rate-limit] [--pace] [--extra-dvars N] [--ignore-first N] [--delay MS]\n"
    "                      [--stray-reply] [--zero-datagram-at K] [--bad-header-at K] [--flood]\n"
    "                      [--refuse-password] [--map-load-ms MS] [--first-command-only]\n"
    "                      [--cut-dump-end]\n"
    "       vantorelix-sim --help | --version\n"
    "The password may also come from --password-file FILE (first line).\n"
    "--count N: N independent servers in one process, on PORT, PORT+1, ... (with\n"
    "--port 0 each on a free port), each with its own state, named with \" #k\"\n"
    "after the hostname, each transcript in FILE.k; one \"listening\" line each.\n"
    "--map-load-ms MS: a map command (map, map_rotate, map_restart, fast_restart,\n"
    "devmap) holds the server for MS milliseconds before it replies, as a real\n"
    "server loading the map does; requests that arrive meanwhile run afterwards.\n"
    "--first-command-only: run only the first command of a request, as a modified\n"
    "engine does.\n"
    "The transcript has one line per request as it arrived; the commands of a\n"
    "request are separated by ';' there, as the engine splits them.\n";

// Returns the exit status, so that main can report and leave in one statement. Status 64 means a
// bad command line, 65 a bad state file and 1 a failed start.
int usage(const std::string &problem)
{
    std::fprintf(stderr, "vantorelix-sim: %s\n%s", problem.c_str(), kUsage);
    return 64;
}

bool number(const char *text, long long min, long long max, long long &value)
{
    char *end = nullptr;
    value = std::strtoll(text, &end, 10);
    // Both limits are included, and the whole text must be the number: "" and "80x" fail. strtoll
    // clamps a number that is too large, and the range check then refuses it.
    return *text != '\0' && *end == '\0' && value >= min && value <= max;
}

// False means only that the file could not be opened; an empty file gives an empty line and true.
// At most 4095 characters are read.
bool firstLine(const std::string &path, std::string &line)
{
    FILE *file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    char buffer[4096];
    line = std::fgets(buffer, sizeof buffer, file) ? buffer : "";
    std::fclose(file);
    // Removes the line ending, so that a file saved with "\r\n" gives the same password as one
    // with "\n".
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    // It holds the password from its options or file: no core dump.
    vx::protectProcess();
    vx::SimConfig config;
    std::string password;
    bool havePassword = false;
    bool havePort = false;
    std::string statePath;
    long long extraDvars = 0;
    long long count = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        const bool hasValue = i + 1 < argc;
        long long value = 0;
        // Moves on to the value only after it has passed the check, because ++i comes last.
        // Otherwise the option's condition is false, and the chain ends at the "bad option or
        // value" message with the option's own name.
        const auto numeric = [&](long long min, long long max) {
            return hasValue && number(argv[i + 1], min, max, value) && ++i;
        };
        if (option == "--port" && numeric(0, 65535)) {
            config.port = static_cast<std::uint16_t>(value);
            havePort = true;
        } else if (option == "--count" && numeric(1, 1000)) {
            count = value;
        } else if (option == "--password" && hasValue) {
            password = argv[++i];
            havePassword = true;
        } else if (option == "--password-file" && hasValue) {
            // The index has already moved when the message is built, so argv[i] there is the file
            // name.
            if (!firstLine(argv[++i], password))
                return usage(std::string("cannot read ") + argv[i]);
            havePassword = true;
        } else if (option == "--state" && hasValue) {
            statePath = argv[++i];
        } else if (option == "--transcript" && hasValue) {
            config.transcriptPath = argv[++i];
        } else if (option == "--no-rate-limit") {
            config.rateLimit = false;
        } else if (option == "--pace") {
            config.paceReplies = true;
        } else if (option == "--extra-dvars" && numeric(0, 10'000'000)) {
            extraDvars = value;
        } else if (option == "--ignore-first" && numeric(0, 1'000'000)) {
            config.faults.ignoreFirst = static_cast<int>(value);
        } else if (option == "--delay" && numeric(0, 600'000)) {
            config.faults.delayMs = static_cast<int>(value);
        } else if (option == "--stray-reply") {
            config.faults.strayReply = true;
        } else if (option == "--zero-datagram-at" && numeric(1, 1'000'000)) {
            config.faults.zeroDatagramAt = static_cast<int>(value);
        } else if (option == "--bad-header-at" && numeric(1, 1'000'000)) {
            config.faults.badHeaderAt = static_cast<int>(value);
        } else if (option == "--flood") {
            config.faults.flood = true;
        } else if (option == "--map-load-ms" && numeric(0, 600'000)) {
            config.mapLoadMs = static_cast<int>(value);
        } else if (option == "--cut-dump-end") {
            config.faults.cutDumpEnd = true;
        } else if (option == "--first-command-only") {
            config.firstCommandOnly = true;
        } else if (option == "--refuse-password") {
            config.faults.refusePassword = true;
        } else if (option == "--help" || option == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (option == "--version") {
            std::puts(vx::versionText("vantorelix-sim").c_str());
            return 0;
        } else {
            return usage("bad option or value: " + option);
        }
    }
    // Flags record that the options were given, since port 0 is a valid choice and cannot serve as
    // "not set".
    if (!havePort || !havePassword)
        return usage("--port and a password are required");
    // The last port used is port + count - 1: 65530 with 6 servers ends at 65535 and passes, with
    // 7 it is refused. Port 0 is exempt because each server then gets a free port of its own.
    if (config.port != 0 && config.port + count - 1 > 65535)
        return usage("--count runs past port 65535");

    // Made after all options are read, so the password may stand anywhere on the command line. The
    // state file then changes this default state instead of replacing it.
    vx::SimState state = vx::SimState::makeDefault(password);
    if (!statePath.empty()) {
        const std::string problem = vx::simApplyStateFile(state, statePath);
        if (!problem.empty()) {
            std::fprintf(stderr, "vantorelix-sim: %s: %s\n", statePath.c_str(), problem.c_str());
            return 65;
        }
    }
    // Comes after the state file, so --extra-dvars acts on the state that the file leaves behind.
    state.addExtraDvars(static_cast<int>(extraDvars));

    vx::SimFleet fleet(config, state, static_cast<int>(count));
    std::string error;
    if (!fleet.start(error)) {
        std::fprintf(stderr, "vantorelix-sim: %s\n", error.c_str());
        return 1;
    }
    // Must be set before the handlers are installed, as a signal may arrive right after sigaction.
    g_fleet = &fleet;
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    // Printed only after a successful start, so that with --port 0 the lines can show the ports in
    // use.
    for (std::size_t k = 0; k < fleet.size(); ++k)
        std::printf("listening 127.0.0.1:%u\n", static_cast<unsigned>(fleet.port(k)));
    // Output to a pipe is buffered in full; without the flush, a program waiting for these lines
    // might not see them while the servers run.
    std::fflush(stdout);
    fleet.wait();
    return 0;
}
