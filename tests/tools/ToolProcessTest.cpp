// vantorelix-sim and vantorelix-rcon run as a user runs them.
#include "ChildProcess.h"
#include "UdpProbe.h"
#include "fakes/FileText.h"
#include "fakes/TempPaths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace vx {
namespace {

using test::readFileText;
using test::writeFileText;

using test::ChildProcess;
using test::TempDir;
using namespace std::chrono_literals;

// Shared by the simulators and by rcon() as its default. The transcript checks search for this
// text, so it must not be a word that a command could contain.
const std::string kPassword = "S3cret-Pass";
// VANTORELIX_BINARY_DIR has to be defined by the build as a string, the directory that holds the
// built programs.
const std::string kSim = std::string(VANTORELIX_BINARY_DIR) + "/tools/sim/vantorelix-sim";
const std::string kRcon = std::string(VANTORELIX_BINARY_DIR) + "/tools/rcon/vantorelix-rcon";
const std::string kConsole = std::string(VANTORELIX_BINARY_DIR) + "/vantorelix-console";

// A simulator process on a free port, stopped by the destructor at the latest.
class SimProcess final {
public:
    // Port 0 lets the system choose a free port, so tests do not collide. The extra options follow
    // the fixed ones on the command line.
    explicit SimProcess(std::vector<std::string> extra = {})
        : m_process([&] {
            std::vector<std::string> argv = {kSim, "--port", "0", "--password", kPassword};
            argv.insert(argv.end(), extra.begin(), extra.end());
            return argv;
        }())
    {
        // Waits for the simulator's first line, so a client started after construction finds the
        // port open. If no line comes within 10 seconds the text is empty, nothing matches and the
        // port stays 0.
        m_firstLine = m_process.readLine(10s).value_or("");
        std::smatch match;
        if (std::regex_match(m_firstLine, match, std::regex("listening 127\\.0\\.0\\.1:([0-9]+)")))
            m_port = static_cast<std::uint16_t>(std::stoi(match[1]));
    }

    std::uint16_t port() const { return m_port; }
    const std::string &firstLine() const { return m_firstLine; }
    ChildProcess &process() { return m_process; }

private:
    ChildProcess m_process;
    std::string m_firstLine;
    // Stays 0 when the simulator did not report a port. Tests check for that before they start a
    // client, and print firstLine() to show what came instead.
    std::uint16_t m_port = 0;
};

struct RconRun {
    int code;
    std::string out;
    std::string err;
};

// Runs the client to its end and returns its exit code and both outputs. A password of
// std::nullopt removes the variable from the client's environment, while an empty string leaves it
// set but empty; the password tests depend on that difference.
RconRun rcon(const std::vector<std::string> &args, std::optional<std::string> password = kPassword)
{
    std::vector<std::string> argv = {kRcon};
    argv.insert(argv.end(), args.begin(), args.end());
    ChildProcess client(argv, {{"VANTORELIX_RCON_PASSWORD", password}, {"VantorelixLog", std::nullopt}});
    // The client has to finish first, so that the outputs read below are complete.
    const int code = client.wait();
    return {code, client.out(), client.err()};
}

// Every program prints the one version the build wrote, with the commit; the
// console answers before it needs a display.
TEST(ToolProcess, EveryProgramPrintsTheSameVersion)
{
    std::vector<std::pair<std::string, std::string>> programs = {{kSim, "vantorelix-sim"}, {kRcon, "vantorelix-rcon"}};
    // The console is checked only where it has been built; the two tools are required.
    if (std::filesystem::exists(kConsole))
        programs.emplace_back(kConsole, "vantorelix-console");
    std::string version;
    for (const auto &[path, name] : programs) {
        // Without these two variables the console has no display to open and no substitute
        // platform chosen for it, so it must answer before it starts its interface.
        ChildProcess program({path, "--version"}, {{"DISPLAY", std::nullopt}, {"QT_QPA_PLATFORM", std::nullopt}});
        EXPECT_EQ(program.wait(), 0) << name << ": " << program.err();
        const std::string out = program.out();
        // Has to stop the test on failure: substr() below throws if the output is shorter than the
        // name.
        ASSERT_EQ(out.rfind(name + " ", 0), 0u) << out;
        const std::string rest = out.substr(name.size());
        // The first program sets the version that the others are compared with. It keeps the
        // leading space and the newline, which the pattern below expects.
        if (version.empty())
            version = rest;
        EXPECT_EQ(rest, version) << name;
    }
    std::smatch match;
    EXPECT_TRUE(std::regex_match(version, match, std::regex(" [0-9]+\\.[0-9]+\\.[0-9]+ \\(commit [^)]+\\)\n")))
        << version;
}

TEST(ToolProcess, SimListensAnswersTheClientAndStopsOnSignals)
{
    for (int stopSignal : {SIGTERM, SIGINT}) {
        // Declared before the simulator, so it is destroyed after it: the process has stopped by
        // the time its transcript's directory goes.
        TempDir dir;
        SimProcess sim({"--transcript", dir.path() / "transcript.txt"});
        ASSERT_NE(sim.port(), 0) << "first line: " << sim.firstLine();
        const std::string port = std::to_string(sim.port());

        const RconRun status = rcon({"127.0.0.1", port, "teamstatus"});
        EXPECT_EQ(status.code, 0) << status.err;
        EXPECT_EQ(status.out.rfind("map: mp_nuked\nnum score ping guid       name            team", 0), 0u);
        EXPECT_NE(status.out.find("  0     0    0      0 democlient         0       0 unknown"), std::string::npos);
        EXPECT_EQ(status.err, "");

        const RconRun hostname = rcon({"127.0.0.1", port, "sv_hostname"});
        EXPECT_EQ(hostname.code, 0);
        // On the wire the fleet test sees markers such as ^5 and ^7 within the server name; the
        // client's output has none.
        EXPECT_EQ(hostname.out,
                  "\"sv_hostname\" is: \"Vantorelix Simulated TDM\" default: \"BlackOpsPublic\"\n  Domain is any text\n");

        // The client joins its arguments with single spaces, so the quoted value split over two of
        // them reaches the server as "two words", as the transcript shows.
        const RconRun set = rcon({"127.0.0.1", port, "setadmindvar", "sv_hostname", "\"two", "words\""});
        EXPECT_EQ(set.code, 0);

        sim.process().signal(stopSignal);
        EXPECT_EQ(sim.process().wait(10s), 0);
        const std::string transcript = readFileText(dir.path() / "transcript.txt");
        // The spacing is on during these three runs, so the exact match also shows that no request
        // was dropped or sent twice.
        EXPECT_EQ(transcript, "teamstatus\nsv_hostname\nsetadmindvar sv_hostname \"two words\"\n");
        EXPECT_EQ(transcript.find(kPassword), std::string::npos);
    }
}

// One process, several servers: one "listening" line each, each its own
// name, and one signal stops them all.
TEST(ToolProcess, SimServesSeveralPortsFromOneProcess)
{
    // Started directly because SimProcess reads only one "listening" line.
    ChildProcess sim({kSim, "--port", "0", "--password", kPassword, "--count", "3"});
    std::vector<std::string> ports;
    for (int k = 0; k < 3; ++k) {
        const std::string line = sim.readLine(10s).value_or("");
        std::smatch match;
        ASSERT_TRUE(std::regex_match(line, match, std::regex("listening 127\\.0\\.0\\.1:([0-9]+)"))) << line;
        // The match refers to characters inside line, so the port is copied out before line goes
        // out of scope. The order counts too: the server of line k is expected to be named number
        // k + 1.
        ports.push_back(match[1]);
    }
    for (int k = 0; k < 3; ++k) {
        const RconRun hostname = rcon({"127.0.0.1", ports[k], "sv_hostname"});
        EXPECT_EQ(hostname.out.rfind("\"sv_hostname\" is: \"Vantorelix Simulated TDM #" + std::to_string(k + 1) + "\"", 0),
                  0u)
            << hostname.out << hostname.err;
    }
    sim.signal(SIGTERM);
    EXPECT_EQ(sim.wait(10s), 0);

    // The second server would need port 65536, one past the highest, so this ends with 64, the
    // code for wrong usage.
    ChildProcess pastTheEnd({kSim, "--port", "65535", "--password", kPassword, "--count", "2"});
    EXPECT_EQ(pastTheEnd.wait(10s), 64);
}

TEST(ToolProcess, SimDropsARequestSentWithin500Ms)
{
    TempDir dir;
    SimProcess sim({"--transcript", dir.path() / "transcript.txt"});
    ASSERT_NE(sim.port(), 0);
    test::UdpProbe probe;
    probe.sendCommand(sim.port(), kPassword, "sv_fps");
    probe.sendCommand(sim.port(), kPassword, "g_gametype");
    EXPECT_EQ(probe.receive(300).size(), 1u);
    // The simulator is still running here, so a transcript line must reach the file when the
    // request is handled, not at exit.
    EXPECT_EQ(readFileText(dir.path() / "transcript.txt"), "sv_fps\n#dropped rate-limit: g_gametype\n");
}

TEST(ToolProcess, SimRefusesBadOptionsAndBadStateFiles)
{
    ChildProcess noPassword({kSim, "--port", "0"});
    EXPECT_EQ(noPassword.wait(), 64);
    EXPECT_NE(noPassword.err().find("usage: vantorelix-sim"), std::string::npos);

    TempDir dir;
    std::ofstream(dir.path() / "state.txt") << "ranked on\nplayer x\n";
    ChildProcess badState({kSim, "--port", "0", "--password", "p", "--state", dir.path() / "state.txt"});
    EXPECT_EQ(badState.wait(), 65);
    EXPECT_NE(badState.err().find("line 2: a player needs a slot number and a name"), std::string::npos);
}

TEST(ToolProcess, ClientUsagePasswordSourcesAndExitCodes)
{
    TempDir dir;
    SimProcess sim({"--no-rate-limit", "--transcript", dir.path() / "transcript.txt"});
    ASSERT_NE(sim.port(), 0);
    const std::string port = std::to_string(sim.port());
    // Only the first line is the password: if the second were included, the run that reads this
    // file would be refused.
    std::ofstream(dir.path() / "password") << kPassword << "\nsecond line\n";
    const std::string passwordFile = dir.path() / "password";

    const RconRun noArgs = rcon({});
    EXPECT_EQ(noArgs.code, 64);
    EXPECT_NE(noArgs.err.find("usage: vantorelix-rcon"), std::string::npos);
    // Three kinds of wrong usage: a port above 65535, no command, and an unknown option. None of
    // them leaves a line in the transcript checked at the end.
    EXPECT_EQ(rcon({"127.0.0.1", "70000", "status"}).code, 64);
    EXPECT_EQ(rcon({"127.0.0.1", port}).code, 64);
    EXPECT_EQ(rcon({"--verbose", "127.0.0.1", port, "status"}).code, 64);

    const RconRun noPassword = rcon({"127.0.0.1", port, "sv_fps"}, std::nullopt);
    EXPECT_EQ(noPassword.code, 64) << "stdin is not a terminal, so there is no prompt";
    EXPECT_NE(noPassword.err.find("VANTORELIX_RCON_PASSWORD"), std::string::npos);
    EXPECT_EQ(noPassword.out, "");

    const RconRun fromFile = rcon({"--password-file", passwordFile, "127.0.0.1", port, "sv_fps"}, std::nullopt);
    EXPECT_EQ(fromFile.code, 0) << fromFile.err;
    EXPECT_EQ(fromFile.out.rfind("\"sv_fps\" is: \"20\"", 0), 0u);
    EXPECT_EQ(rcon({"--password-file", dir.path() / "missing", "127.0.0.1", port, "sv_fps"}, std::nullopt).code, 64);

    // The file holds the right password, so a refusal proves that the variable was used. Likewise
    // an empty variable does not fall back to the file, which would have given code 0.
    const RconRun environmentWins = rcon({"--password-file", passwordFile, "127.0.0.1", port, "sv_fps"}, "wrong");
    EXPECT_EQ(environmentWins.code, 2);
    EXPECT_EQ(environmentWins.err, "Invalid Password.\n");
    EXPECT_EQ(environmentWins.out, "");
    EXPECT_EQ(rcon({"--password-file", passwordFile, "127.0.0.1", port, "sv_fps"}, "").code, 2)
        << "an empty variable still counts as set";

    // A host name is looked up first; one that resolves to nothing is named,
    // before a password is even asked for, and nothing is sent.
    const RconRun name = rcon({"localhost", port, "sv_fps"});
    EXPECT_EQ(name.code, 0) << name.err;
    EXPECT_EQ(name.out.rfind("\"sv_fps\" is: \"20\"", 0), 0u);
    // Names under .invalid are reserved and never resolve. With no password given either, code 5
    // instead of 64 shows that the lookup comes first.
    const RconRun unknown = rcon({"no-such-host.invalid", port, "sv_fps"}, std::nullopt);
    EXPECT_EQ(unknown.code, 5);
    EXPECT_EQ(unknown.err.rfind("The host name \"no-such-host.invalid\" could not be resolved (", 0), 0u) << unknown.err;
    EXPECT_EQ(unknown.out, "");
    // Some address parsers, such as inet_aton, accept three numbers as a short form. Here the text
    // is turned down as an unknown host.
    EXPECT_EQ(rcon({"10.0.0", port, "sv_fps"}).err, "No such host is known.\n");

    // The four lines are the run with the password file, the wrong variable, the empty variable
    // and localhost. Any further line would mean that a run meant to send nothing had sent
    // something.
    EXPECT_EQ(readFileText(dir.path() / "transcript.txt"),
              "sv_fps\n#refused: sv_fps\n#refused: sv_fps\nsv_fps\n");
}

// The client gives up with code 1, so all its transmissions fall within the first three, which are
// ignored; a fourth would have been answered.
TEST(ToolProcess, ClientTimesOutWithCodeOne)
{
    SimProcess sim({"--ignore-first", "3"});
    ASSERT_NE(sim.port(), 0);
    const RconRun run = rcon({"127.0.0.1", std::to_string(sim.port()), "sv_fps"});
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("did not properly respond"), std::string::npos);
}

// The client sends a map command once and waits for the load; a slow
// server's reply to a query comes once, though its resend was answered too.
TEST(ToolProcess, ClientSendsAMapCommandOnceAndNeverJoinsReplies)
{
    TempDir dir;
    SimProcess sim({"--map-load-ms", "1500", "--transcript", dir.path() / "transcript.txt"});
    ASSERT_NE(sim.port(), 0) << sim.firstLine();
    const RconRun rotate = rcon({"127.0.0.1", std::to_string(sim.port()), "map_rotate"});
    EXPECT_EQ(rotate.code, 0) << rotate.err;
    // A load of 1,500 ms gives an impatient client time to send again. With the spacing on, a
    // resend would leave a second line, either run or dropped.
    EXPECT_EQ(readFileText(dir.path() / "transcript.txt"), "map_rotate\n");

    SimProcess slow({"--delay", "1000", "--no-rate-limit", "--transcript", dir.path() / "slow.txt"});
    ASSERT_NE(slow.port(), 0) << slow.firstLine();
    const RconRun status = rcon({"127.0.0.1", std::to_string(slow.port()), "teamstatus"});
    EXPECT_EQ(status.code, 0) << status.err;
    EXPECT_EQ(status.out.rfind("map: mp_nuked\n", 0), 0u);
    // The search starts at 1 to pass over the "map: " that opens the reply. Another one would mean
    // that the answers to both transmissions had been joined.
    EXPECT_EQ(status.out.find("map: ", 1), std::string::npos) << status.out;
    EXPECT_EQ(readFileText(dir.path() / "slow.txt"), "teamstatus\nteamstatus\n");
}

// A change reaches the server once, from a server that answers late and
// from one that lost the first transmission alike.
TEST(ToolProcess, ClientRunsAChangeOnce)
{
    TempDir dir;
    // The cases pull in opposite directions. A client that sends again during the 800 ms delay
    // fails the first, and one that never sends again fails the second.
    const struct {
        std::vector<std::string> fault;
        std::string transcript;
    } cases[] = {
        {{"--delay", "800"}, "say hello\n"},
        {{"--ignore-first", "1"}, "#dropped ignored: say hello\nsay hello\n"},
    };
    for (const auto &c : cases) {
        // The option is part of the file name, as in "transcript--delay.txt", so the two cases do
        // not share a transcript.
        const auto path = dir.path() / ("transcript" + c.fault[0] + ".txt");
        std::vector<std::string> options = c.fault;
        options.insert(options.end(), {"--transcript", path.string()});
        SimProcess sim(options);
        ASSERT_NE(sim.port(), 0) << sim.firstLine();
        const RconRun run = rcon({"127.0.0.1", std::to_string(sim.port()), "say", "hello"});
        EXPECT_EQ(run.code, 0) << run.err;
        EXPECT_EQ(readFileText(path), c.transcript) << c.fault[0];
    }
}

// A configuration file loaded from a script: every setting that was not set
// gets a line, the sums come last, and the exit status says whether all of
// them were set. The server's 500 ms spacing is on and nothing is dropped.
TEST(ToolProcess, ClientExecLoadsAConfigFile)
{
    TempDir dir;
    SimProcess sim({"--transcript", dir.path() / "transcript.txt"});
    ASSERT_NE(sim.port(), 0) << sim.firstLine();
    const std::string port = std::to_string(sim.port());
    writeFileText(dir.path() / "server.cfg", "// 'Server' Settings\r\n"
                                             "g_motd \"Welcome back\"\r\n"
                                             "sv_nosuchdvar \"1\"\r\n"
                                             "map_rotate\r\n"
                                             "sv_maxPing \"250\"\r\n");
    writeFileText(dir.path() / "clean.cfg", "sv_minPing \"20\"\nsv_maxPing \"300\"\n");

    const RconRun mixed = rcon({"--exec", dir.path() / "server.cfg", "127.0.0.1", port});
    EXPECT_EQ(mixed.code, 5) << mixed.err;
    EXPECT_EQ(mixed.out, "line 3: sv_nosuchdvar: refused: setadmindvar failed: dvar 'sv_nosuchdvar' not found.\n"
                         "line 4: map_rotate: skipped: The line holds no value after the name; only settings are "
                         "loaded, commands are not run.\n"
                         "2 of 4 settings set; 1 refused; 1 line skipped\n");
    EXPECT_EQ(mixed.err, "");
    EXPECT_EQ(rcon({"127.0.0.1", port, "g_motd"}).out.rfind("\"g_motd\" is: \"Welcome back\"", 0), 0u);

    const RconRun clean = rcon({"--exec", dir.path() / "clean.cfg", "127.0.0.1", port});
    EXPECT_EQ(clean.code, 0) << clean.err;
    EXPECT_EQ(clean.out, "2 of 2 settings set\n");
    // The first load left 250 here, so 300 can only come from the second.
    EXPECT_EQ(rcon({"127.0.0.1", port, "sv_maxPing"}).out.rfind("\"sv_maxPing\" is: \"300\"", 0), 0u);

    // Each load's settings in one request.
    const std::string transcript = readFileText(dir.path() / "transcript.txt");
    // The newline in front ties the match to the start of a request, so something else must have
    // been sent before it. The skipped map_rotate is absent, while the unknown dvar is included,
    // since only the server can refuse it.
    EXPECT_NE(transcript.find("\nsetadmindvar g_motd \"Welcome back\";setadmindvar sv_nosuchdvar \"1\";"
                              "setadmindvar sv_maxPing \"250\""),
              std::string::npos)
        << transcript;
    EXPECT_NE(transcript.find("\nsetadmindvar sv_minPing \"20\";setadmindvar sv_maxPing \"300\""), std::string::npos);
    EXPECT_EQ(transcript.find("#dropped"), std::string::npos) << transcript;
    EXPECT_EQ(transcript.find(kPassword), std::string::npos);
}

// A modified engine that runs only the first command of a request: told once
// on standard error, and every setting is still set.
TEST(ToolProcess, ClientExecAgainstAServerThatRunsOnlyTheFirstCommand)
{
    TempDir dir;
    SimProcess sim({"--first-command-only"});
    ASSERT_NE(sim.port(), 0) << sim.firstLine();
    const std::string port = std::to_string(sim.port());
    writeFileText(dir.path() / "server.cfg", "sv_minPing \"20\"\nsv_maxPing \"300\"\ng_motd \"x\"\n");
    const RconRun run = rcon({"--exec", dir.path() / "server.cfg", "127.0.0.1", port});
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.out, "3 of 3 settings set\n");
    EXPECT_EQ(run.err, "The server runs only the first command of a request: commands now go one per request.\n");
    // The last setting of the file, which a server that stops after the first command would have
    // lost.
    EXPECT_EQ(rcon({"127.0.0.1", port, "g_motd"}).out.rfind("\"g_motd\" is: \"x\"", 0), 0u);
}

// The server cannot be reached or refuses: the exchange's code, as for one
// command; a file that cannot be read or wrong usage sends nothing.
TEST(ToolProcess, ClientExecFailuresAndUsage)
{
    TempDir dir;
    SimProcess sim({"--no-rate-limit", "--transcript", dir.path() / "transcript.txt"});
    ASSERT_NE(sim.port(), 0) << sim.firstLine();
    const std::string port = std::to_string(sim.port());
    const std::string config = dir.path() / "server.cfg";
    writeFileText(config, "g_motd \"Hello\"\n");

    const RconRun wrongPassword = rcon({"--exec", config, "127.0.0.1", port}, "wrong");
    EXPECT_EQ(wrongPassword.code, 2);
    EXPECT_EQ(wrongPassword.err, "Invalid Password.\n");
    EXPECT_EQ(wrongPassword.out, "");

    const RconRun missing = rcon({"--exec", dir.path() / "missing.cfg", "127.0.0.1", port});
    EXPECT_EQ(missing.code, 64);
    EXPECT_NE(missing.err.find("missing.cfg"), std::string::npos) << missing.err;
    // With --exec the commands come from the file, so one on the command line as well is wrong
    // usage.
    EXPECT_EQ(rcon({"--exec", config, "127.0.0.1", port, "status"}).code, 64);
    const RconRun noFile = rcon({"--exec"});
    EXPECT_EQ(noFile.code, 64);
    EXPECT_NE(noFile.err.find("--exec CONFIG HOST PORT"), std::string::npos);
    // Only the attempt with the wrong password reached the server.
    EXPECT_EQ(readFileText(dir.path() / "transcript.txt"), "#refused: dvardump\n");

    // Ignores far more requests than the client sends, so the load ends like a single command
    // without an answer: code 1.
    SimProcess silent({"--ignore-first", "100"});
    ASSERT_NE(silent.port(), 0);
    const RconRun timedOut = rcon({"--exec", config, "127.0.0.1", std::to_string(silent.port())});
    EXPECT_EQ(timedOut.code, 1);
    EXPECT_NE(timedOut.err.find("did not properly respond"), std::string::npos) << timedOut.err;
}

} // namespace
} // namespace vx
