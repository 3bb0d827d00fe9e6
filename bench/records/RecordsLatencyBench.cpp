// A refresh of the player list against a PostgreSQL some way off: the
// records thread pays the round trips, the main thread only hands the work
// over. A small TCP relay on 127.0.0.1 holds every chunk for the given time
// in each direction, as a network that far would.
#include "PostgresServer.h"
#include "RecordsRig.h"
#include "records/ConsoleBanKeeper.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace vx::test {
namespace {

using Clock = std::chrono::steady_clock;

// Forwards every connection to `target`, each chunk `delay` late; chunks
// keep their order and several may be on the way at once.
class DelayingRelay {
public:
    DelayingRelay(int target, std::chrono::milliseconds delay) : m_target(target), m_delay(delay)
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listener, reinterpret_cast<sockaddr *>(&address), sizeof address);
        ::listen(m_listener, 16);
        socklen_t length = sizeof address;
        ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length);
        m_port = ntohs(address.sin_port);
        std::thread([this] { accept(); }).detach();
    }
    int port() const { return m_port; }

private:
    struct Pipe {
        std::mutex lock;
        std::condition_variable wake;
        std::deque<std::pair<Clock::time_point, std::string>> chunks;
        bool ended = false;
    };

    void accept()
    {
        for (;;) {
            const int client = ::accept(m_listener, nullptr, nullptr);
            if (client < 0)
                return;
            const int server = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            address.sin_port = htons(std::uint16_t(m_target));
            ::connect(server, reinterpret_cast<sockaddr *>(&address), sizeof address);
            for (const int fd : {client, server}) {
                const int on = 1;
                ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
            }
            relay(client, server);
            relay(server, client);
        }
    }
    void relay(int from, int to)
    {
        auto pipe = std::make_shared<Pipe>();
        std::thread([pipe, from, delay = m_delay] {
            char buffer[65536];
            for (;;) {
                const ssize_t n = ::read(from, buffer, sizeof buffer);
                std::lock_guard lock(pipe->lock);
                if (n <= 0) {
                    pipe->ended = true;
                    pipe->wake.notify_one();
                    return;
                }
                pipe->chunks.emplace_back(Clock::now() + delay, std::string(buffer, std::size_t(n)));
                pipe->wake.notify_one();
            }
        }).detach();
        std::thread([pipe, to] {
            for (;;) {
                std::unique_lock lock(pipe->lock);
                pipe->wake.wait(lock, [&] { return pipe->ended || !pipe->chunks.empty(); });
                if (pipe->chunks.empty()) {
                    ::shutdown(to, SHUT_WR);
                    return;
                }
                auto [due, data] = std::move(pipe->chunks.front());
                pipe->chunks.pop_front();
                lock.unlock();
                std::this_thread::sleep_until(due);
                for (std::size_t sent = 0; sent < data.size();) {
                    const ssize_t n = ::write(to, data.data() + sent, data.size() - sent);
                    if (n <= 0)
                        return;
                    sent += std::size_t(n);
                }
            }
        }).detach();
    }

    int m_target;
    std::chrono::milliseconds m_delay;
    int m_listener = -1;
    int m_port = 0;
};

// A connection string for a new database reached through a relay.
std::string distantDatabase(std::chrono::milliseconds delay, benchmark::State &state)
{
    std::string reason;
    PostgresServer *server = PostgresServer::shared(reason);
    if (!server) {
        state.SkipWithError(reason.c_str());
        return {};
    }
    static std::map<long long, std::unique_ptr<DelayingRelay>> relays;
    auto &relay = relays[delay.count()];
    if (!relay)
        relay = std::make_unique<DelayingRelay>(server->port(), delay);
    std::string connection = server->freshDatabase();
    const std::string direct = "port=" + std::to_string(server->port());
    connection.replace(connection.find(direct), direct.size(), "port=" + std::to_string(relay->port()));
    return connection;
}

// One refresh as the window makes it: "teamstatus" read into the Players
// tab, then the console's bans kept (who was seen, bans run out, bans in
// force here). The time is the records thread's, until the bans are back;
// `main_thread_ms` is the longest the main thread spent on a refresh.
void refreshFarAway(benchmark::State &state)
{
    const std::chrono::milliseconds delay(state.range(0));
    const std::string connection = distantDatabase(delay, state);
    if (connection.empty())
        return;
    SlotServer server;
    for (int i = 0; i < 18; ++i)
        server.clients[i] = {std::to_string(100000 + i), "^" + std::to_string(i % 10) + "Player" + std::to_string(i),
                             "198.51.100." + std::to_string(i) + ":28960"};
    FakePlayerTable table;
    FakeAlerts alerts;
    ManualScheduler scheduler;
    MemoryPreferences prefs;
    PlayerListController list{server, table, scheduler, prefs, [] { return true; }};
    RecordTime now = 1000;
    AsyncRecords records(
        scheduler, alerts,
        [connection] {
            auto opened = SociRecordsStore::openPostgreSQL(connection);
            return AsyncRecords::OpenAttempt{std::move(opened.store), opened.error, {}, false};
        },
        AsyncRecords::Options{});
    ConsoleBanKeeper keeper{{server, table, list, alerts, scheduler, &records, "ann",
                             [] { return std::string("192.0.2.1:28960"); }, [&now] { return now; }},
                            std::chrono::seconds(0)};
    settle(records, scheduler);
    if (records.status().state != RecordsStatus::State::Available) {
        state.SkipWithError(records.status().reason.c_str());
        return;
    }
    list.updatePlayerList(); // the players are known from here on
    settle(records, scheduler);

    double longestMain = 0;
    for (auto _ : state) {
        ++now;
        const auto start = Clock::now();
        list.updatePlayerList();
        const auto handedOver = Clock::now();
        records.waitUntilIdle();
        const auto done = Clock::now();
        scheduler.advance(std::chrono::milliseconds(0));
        longestMain = std::max(longestMain, std::chrono::duration<double, std::milli>(handedOver - start).count());
        state.SetIterationTime(std::chrono::duration<double>(done - start).count());
    }
    state.counters["main_thread_ms"] = longestMain;
    if (records.status().state != RecordsStatus::State::Available)
        state.SkipWithError(records.status().reason.c_str());
}

// What the main thread paid before: the same three calls on the store itself.
void refreshFarAwayOnTheCaller(benchmark::State &state)
{
    const std::string connection = distantDatabase(std::chrono::milliseconds(state.range(0)), state);
    if (connection.empty())
        return;
    auto opened = SociRecordsStore::openPostgreSQL(connection);
    if (!opened.store) {
        state.SkipWithError(opened.error.c_str());
        return;
    }
    std::vector<PlayerSighting> players;
    for (int i = 0; i < 18; ++i)
        players.push_back({std::to_string(100000 + i), "Player" + std::to_string(i), "198.51.100.1:28960"});
    RecordTime now = 1000;
    for (auto _ : state) {
        ++now;
        opened.store->recordRefresh("192.0.2.1:28960", players, now);
        opened.store->liftExpiredBans(now);
        benchmark::DoNotOptimize(opened.store->activeBans("192.0.2.1:28960", now));
    }
}

BENCHMARK(refreshFarAway)->Arg(0)->Arg(10)->Arg(20)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(refreshFarAwayOnTheCaller)->Arg(0)->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace
} // namespace vx::test

BENCHMARK_MAIN();
