/*
 * Holds one server's task list in memory and on disk, with the disk leading. load() replaces the
 * list and remembers whether the file was unreadable; save() uses that memory to move such a file
 * aside before writing. Observers are notified after each load and each successful save.
 */
#include "triggers/TaskStore.h"

#include "platform/Alerts.h"
#include "platform/FileWriter.h"
#include "platform/KeepFileAside.h"
#include "triggers/TaskFile.h"

#include <utility>

namespace vx {

TaskStore::TaskStore(std::filesystem::path file, FileWriter &writer, Alerts &alerts)
    : m_file(std::move(file)), m_writer(writer), m_alerts(alerts)
{
}

void TaskStore::load()
{
    TaskFile::ReadResult read = TaskFile::read(m_file);
    m_unreadableOnDisk = read.status == TaskFile::ReadResult::Status::Unreadable;
    if (m_unreadableOnDisk)
        m_alerts.showAlert(kReadFailedTitle, "The file '" + m_file.string() + "' could not be read (" + read.error +
                                                 "). It is kept as it is until the tasks are saved again.");
    m_tasks = std::move(read.tasks);
    m_changed.notify();
}

bool TaskStore::save(std::vector<Task> tasks)
{
    // The first task with a problem ends the save before the disk is touched.
    for (const auto &task : tasks)
        if (const std::string problem = taskProblem(task); !problem.empty()) {
            m_alerts.showAlert(kSaveFailedTitle, problem + " Nothing was saved.");
            return false;
        }
    if (m_unreadableOnDisk) {
        const KeepAsideResult kept = keepUnreadableFileAside(m_file);
        if (!kept.ok()) {
            m_alerts.showAlert(kSaveFailedTitle, "The file '" + m_file.string() +
                                                     "' could not be read and could not be kept aside (" +
                                                     kept.error + "), so nothing was saved.");
            return false;
        }
        // Cleared before the write, because the unreadable file is already dealt with: if the
        // write below fails, the next save must not try to set it aside again.
        m_unreadableOnDisk = false;
        if (kept.status == KeepAsideResult::Status::Kept)
            m_alerts.showAlert(kReadFailedTitle, "The file '" + m_file.string() + "' could not be read. It was kept as '" +
                                                     kept.keptName + "' before the tasks were saved again.");
    }
    const IoResult written = m_writer.write(m_file, TaskFile::text(tasks));
    if (!written) {
        m_alerts.showAlert(kSaveFailedTitle, "The file '" + m_file.string() + "' could not be written (" +
                                                 written.error + ").");
        return false;
    }
    // The list changes only after the write succeeded, so a failure leaves the old tasks in place
    // and observers undisturbed.
    m_tasks = std::move(tasks);
    m_changed.notify();
    return true;
}

} // namespace vx
