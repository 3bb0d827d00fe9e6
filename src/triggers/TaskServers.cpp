/*
 * Maps each server identity to a store and a runner and keeps the two in step. setServers() drops
 * the entries no longer listed and builds the new ones: the store reads its file first, then the
 * runner is given that list. Later edits pass through save(), which restarts the runner only once
 * the store has accepted the tasks.
 */
#include "triggers/TaskServers.h"

#include "triggers/TaskFile.h"

#include <set>
#include <utility>

namespace vx {

TaskServers::TaskServers(std::filesystem::path dataFolder, FileWriter &writer, Alerts &alerts, RunPartsFor runParts)
    : m_dataFolder(std::move(dataFolder)), m_writer(writer), m_alerts(alerts), m_runParts(std::move(runParts))
{
}

void TaskServers::setServers(const std::vector<std::string> &identities)
{
    const std::set<std::string> named(identities.begin(), identities.end());
    std::erase_if(m_servers, [&named](const auto &server) { return !named.count(server.first); });
    for (const auto &identity : named) {
        // A server already known keeps its store and runner, so calling this again neither rereads
        // its file nor restarts its schedule.
        if (m_servers.count(identity))
            continue;
        Server server;
        server.store = std::make_unique<TaskStore>(m_dataFolder / TaskFile::fileName(identity), m_writer, m_alerts);
        server.store->load();
        TaskRunParts parts = m_runParts(identity);
        // Set after the factory returns, so the identity replaces whatever it put there.
        parts.server = identity;
        server.runner = std::make_unique<TaskRunner>(std::move(parts));
        server.runner->setTasks(server.store->tasks());
        m_servers.emplace(identity, std::move(server));
    }
}

TaskStore *TaskServers::store(const std::string &identity)
{
    const auto found = m_servers.find(identity);
    return found == m_servers.end() ? nullptr : found->second.store.get();
}

TaskRunner *TaskServers::runner(const std::string &identity)
{
    const auto found = m_servers.find(identity);
    return found == m_servers.end() ? nullptr : found->second.runner.get();
}

bool TaskServers::save(const std::string &identity, std::vector<Task> tasks)
{
    const auto found = m_servers.find(identity);
    if (found == m_servers.end() || !found->second.store->save(std::move(tasks)))
        return false;
    // The argument has been moved from by now, so the runner takes the store's list.
    found->second.runner->setTasks(found->second.store->tasks());
    return true;
}

void TaskServers::noteMap(const std::string &identity, const std::string &map)
{
    if (TaskRunner *found = runner(identity))
        found->noteMap(map);
}

} // namespace vx
