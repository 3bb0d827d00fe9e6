#pragma once

#include "SimServer.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace vx {

// Several simulated servers in one process, for a console that watches a
// whole fleet: each has its own state (players, dvars, bans, request
// spacing), its own socket and its own thread, so one never waits for
// another. Server k (from 1) answers on the first port plus k - 1, or on a
// free port of its own when the first is 0. With more than one, each name
// ends in " #k" and each transcript file is the given path with ".k".
class SimFleet final {
public:
    SimFleet(const SimConfig &config, const SimState &state, int count);
    // Stops every server and waits for its thread.
    ~SimFleet();
    SimFleet(const SimFleet &) = delete;
    SimFleet &operator=(const SimFleet &) = delete;

    // Binds every server, then runs each on its own thread; false with the
    // first failure, and then none runs.
    bool start(std::string &error);
    // Safe from any thread and from a signal handler.
    void stop();
    // Returns once every server has stopped.
    void wait();

    std::size_t size() const { return m_servers.size(); }
    SimServer &server(std::size_t index) { return *m_servers.at(index); }
    std::uint16_t port(std::size_t index) const { return m_servers.at(index)->port(); }

private:
    std::vector<std::unique_ptr<SimServer>> m_servers;
    std::vector<std::thread> m_threads;
};

} // namespace vx
