#pragma once

#include "SimServer.h"

#include <memory>
#include <string>
#include <thread>

namespace vx {

// A simulated server running on its own thread for the length of a scope:
// for tests and benchmarks that talk to it over loopback in-process.
class SimThread final {
public:
    SimThread(SimConfig config, SimState state);
    ~SimThread();
    SimThread(const SimThread &) = delete;
    SimThread &operator=(const SimThread &) = delete;

    bool ok() const { return m_error.empty(); }
    const std::string &error() const { return m_error; }
    std::uint16_t port() const { return m_server->port(); }
    SimServer &server() { return *m_server; }

private:
    std::unique_ptr<SimServer> m_server;
    std::string m_error;
    std::thread m_thread;
};

} // namespace vx
