/*
 * Runs a server on its own thread if it opens, and on destruction stops it before joining the
 * thread.
 */
#include "SimThread.h"

namespace vx {

SimThread::SimThread(SimConfig config, SimState state)
    : m_server(std::make_unique<SimServer>(std::move(config), std::move(state)))
{
    if (m_server->open(m_error))
        m_thread = std::thread([this] { m_server->run(); });
}

SimThread::~SimThread()
{
    m_server->stop();
    if (m_thread.joinable())
        m_thread.join();
}

} // namespace vx
