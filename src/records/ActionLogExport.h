#pragma once

#include "records/RecordTypes.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace vx {

class Alerts;
class FileWriter;

// The actions log as a comma-separated file, under the rules of the player
// list's: RFC 4180 fields, and text from outside (names, reasons, logins,
// replies) kept from reading as a spreadsheet formula.
class ActionLogExport final {
public:
    // A time as the file shows it.
    using TimeText = std::function<std::string(RecordTime)>;

    ActionLogExport(FileWriter &writer, Alerts &alerts, TimeText timeText);

    static std::string csvText(const std::vector<ActionRecord> &actions, const TimeText &timeText);
    // Writes the file; tells the administrator, naming it, when it cannot.
    bool save(const std::filesystem::path &path, const std::vector<ActionRecord> &actions);
    // Tells the administrator the file was not written: the actions could
    // not be read (`reason`).
    void notSaved(const std::filesystem::path &path, const std::string &reason);

private:
    FileWriter &m_writer;
    Alerts &m_alerts;
    TimeText m_timeText;
};

} // namespace vx
