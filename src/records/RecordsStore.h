#pragma once

#include "records/RecordTypes.h"

#include <string>
#include <vector>

namespace vx {

// The console's own records: who played where, what was done to whom, and
// the bans the console keeps. One interface for every database engine.
class RecordsStore {
public:
    virtual ~RecordsStore() = default;

    // Every player of one refresh, in one transaction.
    virtual RecordsResult recordRefresh(const std::string &server, const std::vector<PlayerSighting> &players,
                                        RecordTime now) = 0;
    virtual RecordsResult recordAction(const ActionRecord &action) = 0;
    virtual std::vector<ActionRecord> actions(const ActionFilter &filter) = 0;

    // Players whose name (any seen, colour codes removed, in any case) holds
    // `text`, whose GUID is `text`, or whose address starts with it.
    virtual std::vector<PlayerRecord> searchPlayers(const std::string &text, int limit = 200) = 0;

    virtual RecordsResult addBan(ConsoleBan &ban) = 0; // sets ban.id
    virtual RecordsResult liftBan(std::int64_t id, const std::string &by, RecordTime now) = 0;
    // Bans in force at `now`, on one server or (empty) on all.
    virtual std::vector<ConsoleBan> activeBans(const std::string &server, RecordTime now) = 0;
    // Marks every ban that has run out as lifted by "expired"; gives them back.
    virtual std::vector<ConsoleBan> liftExpiredBans(RecordTime now) = 0;

    virtual int schemaVersion() = 0;

    // How the last call went: reads give back what they could, so whether
    // they reached the database is told here.
    virtual RecordsResult lastResult() const { return {}; }
    // Whether a change can be written now, without changing anything (a
    // file opened read-only or a database that refuses writes says no).
    virtual RecordsResult checkWritable() { return {}; }
};

} // namespace vx
