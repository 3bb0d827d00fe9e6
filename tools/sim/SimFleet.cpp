/*
 * Builds the servers from copies of one configuration and state, then opens them, runs them on
 * threads and joins them.
 */
#include "SimFleet.h"

namespace vx {

namespace {

// Colour codes in a name carry on into what follows: the number is reset to white.
constexpr const char *kNumberPrefix = " ^7#";

} // namespace

SimFleet::SimFleet(const SimConfig &config, const SimState &state, int count)
{
    for (int k = 1; k <= count; ++k) {
        SimConfig own = config;
        SimState ownState = state;
        // Port 0 stays 0 for each server; otherwise a first port of 3074 gives 3074, 3075 and so
        // on.
        if (config.port != 0)
            own.port = static_cast<std::uint16_t>(config.port + k - 1);
        if (count > 1) {
            if (!config.transcriptPath.empty())
                own.transcriptPath = config.transcriptPath + "." + std::to_string(k);
            const std::string name = ownState.value("sv_hostname") + kNumberPrefix + std::to_string(k);
            ownState.setValue("sv_hostname", name);
            ownState.setValue("ui_hostname", name);
        }
        m_servers.push_back(std::make_unique<SimServer>(std::move(own), std::move(ownState)));
    }
}

SimFleet::~SimFleet()
{
    // Must precede wait, which would otherwise block on servers still running.
    stop();
    wait();
}

bool SimFleet::start(std::string &error)
{
    if (!m_threads.empty()) {
        error = "the servers already run";
        return false;
    }
    // Opening is finished for all before the first thread starts, so a failure returns with none
    // running.
    for (const auto &server : m_servers)
        if (!server->open(error))
            return false;
    // The raw pointer stays valid because the unique_ptr in m_servers owns the server.
    for (const auto &server : m_servers)
        m_threads.emplace_back([raw = server.get()] { raw->run(); });
    return true;
}

void SimFleet::stop()
{
    for (const auto &server : m_servers)
        server->stop();
}

void SimFleet::wait()
{
    for (auto &thread : m_threads)
        if (thread.joinable())
            thread.join();
}

} // namespace vx
