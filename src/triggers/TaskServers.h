#pragma once

#include "triggers/TaskRunner.h"
#include "triggers/TaskStore.h"

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vx {

class Alerts;
class FileWriter;

// Every server's tasks for the whole program, by the server's identity
// ("192.0.2.1:28960"): its store over its file in the data folder and its
// runner, made the first time the server is named, so tasks run whether a
// window is open on it or not.
class TaskServers final {
public:
    // What a server's runner is built from (its access, its records); the
    // identity is filled in.
    using RunPartsFor = std::function<TaskRunParts(const std::string &identity)>;

    TaskServers(std::filesystem::path dataFolder, FileWriter &writer, Alerts &alerts, RunPartsFor runParts);

    // The servers the program knows now: each one new has its file read and
    // its schedule started; one no longer named stops.
    void setServers(const std::vector<std::string> &identities);
    // None for a server not named.
    TaskStore *store(const std::string &identity);
    TaskRunner *runner(const std::string &identity);
    // Saves the server's tasks and starts their schedule again; false after the store's alert.
    bool save(const std::string &identity, std::vector<Task> tasks);
    // A read of the server found `map`.
    void noteMap(const std::string &identity, const std::string &map);

private:
    struct Server {
        std::unique_ptr<TaskStore> store;
        std::unique_ptr<TaskRunner> runner;
    };

    std::filesystem::path m_dataFolder;
    FileWriter &m_writer;
    Alerts &m_alerts;
    RunPartsFor m_runParts;
    std::map<std::string, Server> m_servers;
};

} // namespace vx
