/*
 * Runs a UDP rcon responder on loopback, driven by one poll loop. A datagram goes from receiveAll
 * through handle, which filters it, to answer, which runs the command, and queueReply, which puts
 * timed datagrams on m_outgoing for sendDue. open must succeed before run; stop wakes the loop
 * through a pipe whose byte is never read. The mutex covers the state and the transcript, which
 * other threads may read, while the send queue, the flood and the timing fields belong to the loop
 * thread alone.
 */
#include "SimServer.h"

#include "SimTokenizer.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vx {

namespace {

// Paced replies: the first datagrams fit any receive buffer; the rest leave
// at a rate a slow reader keeps up with.
constexpr std::size_t kFirstBurst = 32;
constexpr std::size_t kBurst = 8;
constexpr auto kBurstGap = std::chrono::microseconds(250);
constexpr auto kFloodTick = std::chrono::milliseconds(1);
constexpr auto kFloodLimit = std::chrono::seconds(40);

int openUdp(std::uint16_t port, std::uint16_t &bound, std::string &error)
{
    // Non-blocking, because receiveAll reads until recvfrom fails; a blocking socket would hang
    // the loop there.
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_UDP);
    if (fd < 0) {
        error = std::string("socket: ") + std::strerror(errno);
        return -1;
    }
    int size = 4 * 1024 * 1024;
    ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        error = "bind 127.0.0.1:" + std::to_string(port) + ": " + std::strerror(errno);
        ::close(fd);
        return -1;
    }
    // With port 0 the system chooses, so the real port has to be read back.
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length);
    bound = ntohs(address.sin_port);
    return fd;
}

std::string describe(const SimRequest &request)
{
    if (!request.executable())
        return std::to_string(request.lineLength) + " bytes";
    return request.command;
}

} // namespace

// m_state is declared before m_console, so it is already built when the console receives it; keep
// that order in the class.
SimServer::SimServer(SimConfig config, SimState state)
    : m_config(std::move(config))
    , m_state(std::move(state))
    , m_console(m_state)
{
    m_console.cutDumpEnd(m_config.faults.cutDumpEnd);
}

SimServer::~SimServer()
{
    for (int fd : {m_socket, m_straySocket, m_stopPipe[0], m_stopPipe[1]})
        if (fd >= 0)
            ::close(fd);
}

// On failure the descriptors opened so far stay in their members, and the destructor closes them.
bool SimServer::open(std::string &error)
{
    if (!m_config.transcriptPath.empty() && !m_transcript.open(m_config.transcriptPath)) {
        error = "cannot write the transcript " + m_config.transcriptPath;
        return false;
    }
    if (::pipe2(m_stopPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        error = std::string("pipe: ") + std::strerror(errno);
        return false;
    }
    m_socket = openUdp(m_config.port, m_port, error);
    if (m_socket < 0)
        return false;
    if (m_config.faults.strayReply) {
        std::uint16_t strayPort = 0;
        m_straySocket = openUdp(0, strayPort, error);
        if (m_straySocket < 0)
            return false;
    }
    if (auto *netPort = m_state.findDvar("net_port"))
        netPort->value = std::to_string(m_port);
    return true;
}

// Takes no lock and only writes to a non-blocking pipe. Before open there is no pipe and the call
// does nothing; between open and run the byte waits, and run returns on its first pass.
void SimServer::stop()
{
    if (m_stopPipe[1] >= 0) {
        const char byte = 'x';
        [[maybe_unused]] const auto written = ::write(m_stopPipe[1], &byte, 1);
    }
}

// The reader runs with the mutex held, so it must not call inspect or the transcript getters,
// which lock it again. It should be short, since handle waits for the same mutex.
void SimServer::inspect(const std::function<void(const SimState &)> &reader) const
{
    std::lock_guard lock(m_mutex);
    reader(m_state);
}

std::vector<std::string> SimServer::transcriptLines() const
{
    std::lock_guard lock(m_mutex);
    return m_transcript.lines();
}

std::vector<std::string> SimServer::droppedRequests() const
{
    std::vector<std::string> dropped;
    for (const auto &line : transcriptLines())
        if (line.starts_with("#dropped"))
            dropped.push_back(line);
    return dropped;
}

// Executed commands are logged as received, while notes about other requests start with '#', which
// is how they are told apart.
std::vector<std::vector<std::string>> SimServer::executedRequests() const
{
    std::vector<std::vector<std::string>> requests;
    for (const auto &line : transcriptLines())
        if (!line.starts_with("#"))
            requests.push_back(simSplitCommands(line));
    return requests;
}

void SimServer::run()
{
    while (true) {
        pollfd fds[2] = {{m_socket, POLLIN, 0}, {m_stopPipe[0], POLLIN, 0}};
        const auto timeout = pollTimeout(Clock::now());
        // ppoll takes nanoseconds, which the 250 microsecond gaps need; poll counts whole
        // milliseconds. The stop pipe is checked before the socket, so waiting requests do not
        // delay a stop. An interrupted wait skips the receive but still sends what is due.
        const int ready = ::ppoll(fds, 2, timeout ? &*timeout : nullptr, nullptr);
        if (ready < 0 && errno != EINTR)
            return;
        if (fds[1].revents & POLLIN)
            return;
        if (ready > 0 && (fds[0].revents & POLLIN))
            receiveAll();
        const auto now = Clock::now();
        sendDue(now);
        floodTick(now);
    }
}

// nullopt lets the loop sleep until a packet or a stop arrives. Only the front of the queue
// matters, because sendDue never passes it. An overdue time is clamped to zero, and 1.5 s becomes
// 1 second and 500000000 nanoseconds.
std::optional<timespec> SimServer::pollTimeout(Clock::time_point now) const
{
    std::optional<Clock::time_point> next;
    if (!m_outgoing.empty())
        next = m_outgoing.front().due;
    if (m_flood && (!next || m_flood->next < *next))
        next = m_flood->next;
    if (!next)
        return std::nullopt;
    const auto wait = std::chrono::duration_cast<std::chrono::nanoseconds>(std::max(*next - now, Clock::duration::zero()));
    return timespec{static_cast<time_t>(wait.count() / 1'000'000'000), static_cast<long>(wait.count() % 1'000'000'000)};
}

void SimServer::receiveAll()
{
    char buffer[2048];
    while (true) {
        sockaddr_in from{};
        socklen_t length = sizeof from;
        // MSG_TRUNC gives the real size, so oversized packets are recognised.
        const ssize_t size = ::recvfrom(m_socket, buffer, sizeof buffer, MSG_TRUNC,
                                        reinterpret_cast<sockaddr *>(&from), &length);
        if (size < 0)
            return;
        const auto kept = std::min<std::size_t>(static_cast<std::size_t>(size), sizeof buffer);
        const std::string_view datagram(buffer, kept);
        if (static_cast<std::size_t>(size) > sizeof buffer) {
            std::lock_guard lock(m_mutex);
            m_transcript.write("#dropped size: " + std::to_string(size) + " bytes");
            continue;
        }
        handle(datagram, from, Clock::now());
        if (m_stopping)
            return;
        // A reply leaves as soon as its command has run, before the server
        // reads the requests that queued up behind it.
        sendDue(Clock::now());
    }
}

// The checks run in a fixed order: size, header, ignoreFirst, spacing, then password. Only
// well-formed requests count toward ignoreFirst, and ignored ones do not start the spacing.
void SimServer::handle(std::string_view datagram, const sockaddr_in &from, Clock::time_point now)
{
    m_flood.reset(); // a new request ends a flood
    std::unique_lock lock(m_mutex);
    const SimRequest request = simParseRequest(datagram);
    if (request.kind == SimRequest::Kind::BadSize) {
        m_transcript.write("#dropped size: " + std::to_string(datagram.size()) + " bytes");
        return;
    }
    if (request.kind == SimRequest::Kind::NotRcon) {
        m_transcript.write("#dropped header");
        return;
    }
    if (m_requests++ < m_config.faults.ignoreFirst) {
        m_transcript.write("#dropped ignored: " + describe(request));
        return;
    }
    // Dropped requests leave m_lastProcessed alone: with requests at 0, 300 and 600 ms, the second
    // is dropped and the third is accepted, being 600 ms after the first.
    if (m_config.rateLimit && m_lastProcessed && now - *m_lastProcessed < kRequestSpacing) {
        m_transcript.write("#dropped rate-limit: " + describe(request));
        return;
    }
    m_lastProcessed = now; // taken on arrival: a map load after it counts toward the spacing
    if (m_config.faults.refusePassword) {
        m_transcript.write("#refused: " + describe(request));
        Outgoing refusal{now + std::chrono::milliseconds(m_config.faults.delayMs), from,
                         std::string("\xFF\xFF\xFF\xFF\x0A", 5)};
        m_outgoing.push_back(std::move(refusal));
        return;
    }
    int mapLoads = 0;
    std::vector<std::string> reply = answer(request, mapLoads);
    lock.unlock(); // the state can be read during a load
    if (!loadMaps(mapLoads))
        return;
    queueReply(std::move(reply), from, now);
}

// Two map commands at 300 ms hold the loop for 600 ms. The stop byte is left in the pipe so that
// run sees it too, and m_stopping makes receiveAll return at once.
bool SimServer::loadMaps(int count)
{
    if (count == 0 || m_config.mapLoadMs <= 0)
        return true;
    const auto until = Clock::now() + std::chrono::milliseconds(m_config.mapLoadMs) * count;
    for (;;) {
        // Rounding up keeps a remainder below 1 ms from turning into a zero timeout and a busy
        // loop.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now());
        if (left.count() <= 0)
            return true;
        pollfd stopping{m_stopPipe[0], POLLIN, 0};
        if (::poll(&stopping, 1, static_cast<int>(left.count())) > 0) {
            m_stopping = true;
            return false;
        }
    }
}

// Called with the mutex held. mapLoads is written only when a command ran, so the caller must set
// it to 0 first.
std::vector<std::string> SimServer::answer(const SimRequest &request, int &mapLoads)
{
    SimOutput out;
    const std::string password = m_state.value("rcon_password");
    if (password.empty() || request.password.empty() || request.password != password) {
        m_transcript.write("#refused: " + describe(request));
        if (password.empty())
            out.print("The server must set 'rcon_password' for clients to use 'rcon'.\n");
        else if (request.password.empty())
            out.print("You must log in with 'rcon login <password>' before using 'rcon'.\n");
        else
            out.print("Invalid password.\n");
    } else if (!request.executable()) {
        m_transcript.write("#not-executed too-long: " + describe(request));
    } else {
        m_transcript.write(request.command);
        m_console.execute(request.command, out, m_config.firstCommandOnly);
        const auto commands = simSplitCommands(request.command);
        // Map commands that were not run must not add load time.
        mapLoads = m_config.firstCommandOnly ? (commands.empty() ? 0 : simCountMapCommands(commands.front()))
                                             : simCountMapCommands(request.command);
    }
    std::vector<std::string> datagrams;
    for (const auto &piece : out.finish())
        datagrams.push_back(m_writer.frame(piece));
    return datagrams;
}

void SimServer::queueReply(std::vector<std::string> datagrams, const sockaddr_in &to, Clock::time_point now)
{
    const auto insertAt = [&](int position, std::string bytes) {
        // Positions count from 1 and are clamped: 10 in a reply of three datagrams appends.
        const auto index = std::min<std::size_t>(static_cast<std::size_t>(position - 1), datagrams.size());
        datagrams.insert(datagrams.begin() + static_cast<std::ptrdiff_t>(index), std::move(bytes));
    };
    if (m_config.faults.badHeaderAt > 0) {
        std::string bad = m_writer.frame("a datagram with a broken header\n");
        bad[3] = '\xFE';
        insertAt(m_config.faults.badHeaderAt, std::move(bad));
    }
    // Inserted second, so with both positions at 1 the empty datagram comes first and the broken
    // one second.
    if (m_config.faults.zeroDatagramAt > 0)
        insertAt(m_config.faults.zeroDatagramAt, std::string());

    // Pacing starts when the reply is ready: printing a large one takes time.
    const auto start = std::max(now + std::chrono::milliseconds(m_config.faults.delayMs), Clock::now());
    if (m_straySocket >= 0)
        m_outgoing.push_back({start, to, m_writer.frame("a reply from another port\n"), true});
    for (std::size_t i = 0; i < datagrams.size(); ++i) {
        const bool paced = m_config.paceReplies && i >= kFirstBurst;
        // Datagrams 0 to 31 leave at start, 32 to 39 after 250 microseconds, 40 to 47 after 500.
        const auto gaps = paced ? static_cast<int>((i - kFirstBurst) / kBurst + 1) : 0;
        m_outgoing.push_back({start + kBurstGap * gaps, to, std::move(datagrams[i])});
    }
    if (m_config.faults.flood)
        m_flood = Flood{to, m_outgoing.back().due + kFloodTick, now + kFloodLimit};
}

// Stops at the first datagram not yet due, even if a later one is, which keeps replies in queue
// order. next refers into the deque, so it must not be used after pop_front.
void SimServer::sendDue(Clock::time_point now)
{
    while (!m_outgoing.empty() && m_outgoing.front().due <= now) {
        const Outgoing &next = m_outgoing.front();
        const int fd = next.fromStray ? m_straySocket : m_socket;
        ::sendto(fd, next.bytes.data(), next.bytes.size(), 0, reinterpret_cast<const sockaddr *>(&next.to),
                 sizeof next.to);
        m_outgoing.pop_front();
    }
}

void SimServer::floodTick(Clock::time_point now)
{
    if (!m_flood || now < m_flood->next)
        return;
    if (now >= m_flood->until) {
        m_flood.reset();
        return;
    }
    const std::string datagram = m_writer.frame(std::string(SimOutput::kPieceSize, 'f'));
    for (std::size_t i = 0; i < kBurst; ++i)
        ::sendto(m_socket, datagram.data(), datagram.size(), 0, reinterpret_cast<const sockaddr *>(&m_flood->to),
                 sizeof m_flood->to);
    // Counted from now, so a late tick is not made up with extra bursts.
    m_flood->next = now + kFloodTick;
}

} // namespace vx
