#pragma once

#include "base/Observers.h"
#include "triggers/Task.h"

#include <filesystem>
#include <vector>

namespace vx {

class Alerts;
class FileWriter;

// One server's tasks as its file holds them. A file that cannot be read
// leaves the list empty with an alert, and is renamed aside before the first
// save writes over it, so the administrator's bytes are never lost.
class TaskStore final {
public:
    static constexpr const char *kReadFailedTitle = "Unable to Read Scheduled Tasks";
    static constexpr const char *kSaveFailedTitle = "Unable to Save Scheduled Tasks";

    TaskStore(std::filesystem::path file, FileWriter &writer, Alerts &alerts);

    void load();
    const std::vector<Task> &tasks() const { return m_tasks; }
    // Checks every task (taskProblem), then writes the file; false after an
    // alert, the list and the file as they were.
    bool save(std::vector<Task> tasks);

    const std::filesystem::path &file() const { return m_file; }
    Observers<> &changed() { return m_changed; }

private:
    std::filesystem::path m_file;
    FileWriter &m_writer;
    Alerts &m_alerts;
    std::vector<Task> m_tasks;
    bool m_unreadableOnDisk = false;
    Observers<> m_changed;
};

} // namespace vx
