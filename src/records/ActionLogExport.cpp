/*
 * Turns action records into comma-separated text and writes it through a FileWriter. csvText()
 * does the formatting and touches no file, so it can be called without an object; save() adds the
 * write and passes a failure to notSaved() for the alert.
 */
#include "records/ActionLogExport.h"

#include "base/CsvText.h"
#include "platform/Alerts.h"
#include "platform/FileWriter.h"

#include <array>

namespace vx {

ActionLogExport::ActionLogExport(FileWriter &writer, Alerts &alerts, TimeText timeText)
    : m_writer(writer), m_alerts(alerts), m_timeText(std::move(timeText))
{
}

std::string ActionLogExport::csvText(const std::vector<ActionRecord> &actions, const TimeText &timeText)
{
    // The ten names here and the ten entries of the array below pair up by position, so a column
    // has to be added to both.
    std::string out = "Time,Login,Server,Action,GUID,Name,Reason,Duration,Result,Scope\n";
    for (const ActionRecord &a : actions) {
        // Without a timeText the time is the bare number. A duration of 0 or less leaves its cell
        // empty: 3600 is written as 3600, 0 as nothing.
        const std::array<std::string, 10> fields{timeText ? timeText(a.at) : std::to_string(a.at),
                                                csvSafeText(a.login),
                                                csvSafeText(a.server),
                                                a.what,
                                                csvSafeNumber(a.guid),
                                                csvSafeText(a.name),
                                                csvSafeText(a.reason),
                                                a.durationSeconds > 0 ? std::to_string(a.durationSeconds) : "",
                                                csvSafeText(a.result),
                                                a.scope};
        for (std::size_t i = 0; i < fields.size(); ++i) {
            if (i != 0)
                out += ',';
            appendCsvField(out, fields[i]);
        }
        out += '\n';
    }
    return out;
}

bool ActionLogExport::save(const std::filesystem::path &path, const std::vector<ActionRecord> &actions)
{
    const IoResult saved = m_writer.write(path, csvText(actions, m_timeText));
    if (!saved) {
        notSaved(path, saved.error);
        return false;
    }
    return true;
}

void ActionLogExport::notSaved(const std::filesystem::path &path, const std::string &reason)
{
    m_alerts.showAlert("Actions Not Saved",
                       "The actions could not be written to the file \"" + path.filename().string() + "\": " + reason);
}

} // namespace vx
