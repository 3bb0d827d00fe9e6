#pragma once

#include "SimConsole.h"
#include "SimOutput.h"
#include "SimRequest.h"
#include "SimState.h"
#include "SimTranscript.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <netinet/in.h>
#include <optional>
#include <ctime>
#include <string>
#include <vector>

namespace vx {

// Misbehaviour on demand, for the tests and benchmarks of the console.
struct SimFaults {
    int ignoreFirst = 0;        // the first N requests get no reply at all
    int delayMs = 0;            // every reply leaves this much later
    bool strayReply = false;    // a datagram from a second port precedes each reply
    int zeroDatagramAt = 0;     // 1-based position of a zero-length datagram in each reply
    int badHeaderAt = 0;        // 1-based position of a datagram with a broken header
    bool flood = false;         // after a reply, keep sending until the next request
    bool refusePassword = false; // answer every request with FF FF FF FF 0A
    bool cutDumpEnd = false;    // a dump's last lines (its count and end) never come
};

struct SimConfig {
    std::uint16_t port = 0;     // 0: the system picks a free one
    std::string transcriptPath; // empty: kept in memory only
    bool rateLimit = true;      // the engine's global 500 ms request spacing
    SimFaults faults;
    // A real server sends a reply as one burst. On loopback a burst longer
    // than the reader's receive buffer is partly lost however fast it reads,
    // so replies of many datagrams can be paced instead (about 37 MB/s).
    bool paceReplies = false;
    // A real server loads the map inside a map command ("map", "map_rotate",
    // "map_restart", "fast_restart", "devmap") and reads no request
    // meanwhile: each such command holds the loop this long before the reply.
    int mapLoadMs = 0;
    // A modified engine that runs only the first command of a request and
    // drops the rest of its text.
    bool firstCommandOnly = false;
};

// The simulated dedicated server on 127.0.0.1: one UDP socket, one thread
// running run() until stop(). Replies go only to the address a request came
// from.
class SimServer final {
public:
    static constexpr auto kRequestSpacing = std::chrono::milliseconds(500);

    SimServer(SimConfig config, SimState state);
    ~SimServer();
    SimServer(const SimServer &) = delete;
    SimServer &operator=(const SimServer &) = delete;

    // Binds the sockets; false with a reason when that fails.
    bool open(std::string &error);
    std::uint16_t port() const { return m_port; }
    void run();
    // Safe from any thread and from a signal handler.
    void stop();

    // Reads the state or the transcript while the server runs.
    void inspect(const std::function<void(const SimState &)> &reader) const;
    std::vector<std::string> transcriptLines() const;
    // The transcript's lines of requests dropped without a reply.
    std::vector<std::string> droppedRequests() const;
    // Every request the server executed, as the commands it split it into
    // (with --first-command-only the commands it did not run are listed too).
    std::vector<std::vector<std::string>> executedRequests() const;

private:
    using Clock = std::chrono::steady_clock;
    struct Outgoing {
        Clock::time_point due;
        sockaddr_in to;
        std::string bytes;
        bool fromStray = false;
    };
    struct Flood {
        sockaddr_in to;
        Clock::time_point next;
        Clock::time_point until;
    };

    void receiveAll();
    void handle(std::string_view datagram, const sockaddr_in &from, Clock::time_point now);
    std::vector<std::string> answer(const SimRequest &request, int &mapLoads);
    // Holds the loop for a map load; false when stop() came meanwhile.
    bool loadMaps(int count);
    void queueReply(std::vector<std::string> datagrams, const sockaddr_in &to, Clock::time_point now);
    void sendDue(Clock::time_point now);
    void floodTick(Clock::time_point now);
    std::optional<timespec> pollTimeout(Clock::time_point now) const;

    SimConfig m_config;
    SimState m_state;
    SimConsole m_console;
    SimDatagramWriter m_writer;
    SimTranscript m_transcript;
    mutable std::mutex m_mutex; // guards the state and the transcript
    int m_socket = -1;
    int m_straySocket = -1;
    int m_stopPipe[2] = {-1, -1};
    bool m_stopping = false;
    std::uint16_t m_port = 0;
    int m_requests = 0;
    std::optional<Clock::time_point> m_lastProcessed;
    std::deque<Outgoing> m_outgoing;
    std::optional<Flood> m_flood;
};

} // namespace vx
