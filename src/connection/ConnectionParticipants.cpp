/*
 * Runs the connect and disconnect phases by calling each registered participant in the order of
 * registration. Only the handshake can be cut short; FunctionParticipant forwards the same phases
 * to its stored functions.
 */
#include "connection/ConnectionParticipants.h"

namespace vx {

namespace {

void run(const std::function<void()> &step)
{
    // Calling an empty std::function throws std::bad_function_call, so an unset step is skipped.
    if (step)
        step();
}

} // namespace

void ConnectionParticipants::add(ConnectionParticipant &participant) { m_participants.push_back(&participant); }

void ConnectionParticipants::beforeConnect() const
{
    for (ConnectionParticipant *participant : m_participants)
        participant->beforeConnect();
}

bool ConnectionParticipants::duringHandshake(Handshake &handshake) const
{
    // The first false ends the loop; participants that already ran are not told of it here.
    for (ConnectionParticipant *participant : m_participants)
        if (!participant->duringHandshake(handshake))
            return false;
    return true;
}

void ConnectionParticipants::afterConnect() const
{
    for (ConnectionParticipant *participant : m_participants)
        participant->afterConnect();
}

void ConnectionParticipants::onDisconnect() const
{
    for (ConnectionParticipant *participant : m_participants)
        participant->onDisconnect();
}

void FunctionParticipant::beforeConnect() { run(before); }
// An unset function counts as success, so it doesn't end the attempt.
bool FunctionParticipant::duringHandshake(Handshake &handshake) { return !during || during(handshake); }
void FunctionParticipant::afterConnect() { run(after); }
void FunctionParticipant::onDisconnect() { run(disconnect); }

} // namespace vx
