#pragma once

#include "records/RecordTypes.h"
#include "records/ServerReadRecord.h"

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace vx {

class RecordsStore;

// The changes the console makes to its records, as values: they wait in
// order while the records are away and survive a restart in the journal.
struct RefreshWrite {
    std::string server;
    std::vector<PlayerSighting> players;
    RecordTime now = 0;
};
struct ActionWrite {
    ActionRecord action;
};
// A ban set from the console; it replaces the bans in force for the same
// GUID that it covers: on the same server, or on any for a ban for every
// server. A ban for one server leaves a ban for every server in force.
struct BanWrite {
    ConsoleBan ban;
};
// A ban lifted, with the action that says so (recorded once it is lifted).
struct LiftWrite {
    std::int64_t id = 0;
    std::string by;
    RecordTime now = 0;
    ActionRecord action;
};
// One read of a server by the overview.
struct ServerReadWrite {
    ServerReadRecord read;
};
using RecordsWrite = std::variant<RefreshWrite, ActionWrite, BanWrite, LiftWrite, ServerReadWrite>;

// Whether `later`, set after `earlier` for the same GUID, takes its place.
bool banReplaces(const ConsoleBan &later, const ConsoleBan &earlier);

// The last ban lists read, by server, as kept beside the records so that a
// console started while they are away still knows whom to keep off.
using BanLists = std::map<std::string, std::vector<ConsoleBan>>;
std::string banListsText(const BanLists &lists);
BanLists banListsFromText(const std::string &text); // none when unreadable

// Writes one change; the result of the first call that failed.
RecordsResult applyRecordsWrite(RecordsStore &store, const RecordsWrite &write);

// The journal of changes not yet written: one JSON line each, in order, in a
// file only the administrator may read. A torn last line (the program
// stopped mid-write) is ignored.
class RecordsJournal final {
public:
    explicit RecordsJournal(std::filesystem::path file);

    const std::filesystem::path &file() const { return m_file; }
    std::vector<RecordsWrite> load() const;
    RecordsResult append(const RecordsWrite &write);
    // Writes the whole list in place of the file's (none: the file goes).
    RecordsResult replace(const std::vector<RecordsWrite> &writes);

    static std::string line(const RecordsWrite &write);
    static std::optional<RecordsWrite> parse(const std::string &line);

private:
    std::filesystem::path m_file;
};

} // namespace vx
