#pragma once

#include "records/RecordTypes.h"
#include "records/ServerReadRecord.h"

#include <string>
#include <vector>

namespace vx {

// The console's own records: who played where, what was done to whom, and
// the bans the console keeps. One interface for every database engine.
class RecordsStore {
public:
    static constexpr const char *kBanLiftedAlready = "The ban was lifted already.";

    virtual ~RecordsStore() = default;

    // Every player of one refresh, in one transaction.
    virtual RecordsResult recordRefresh(const std::string &server, const std::vector<PlayerSighting> &players,
                                        RecordTime now) = 0;
    virtual RecordsResult recordAction(const ActionRecord &action) = 0;
    // The newest actions of the filter first, filter.limit of them after
    // the first filter.offset.
    virtual std::vector<ActionRecord> actions(const ActionFilter &filter) = 0;
    // How many actions the filter holds in all (limit and offset aside); -1
    // when the store cannot say.
    virtual std::int64_t countActions(const ActionFilter &filter) = 0;

    // Players whose name (any seen, colour codes removed, in any case) holds
    // `text`, whose GUID is `text`, or whose address starts with it; every
    // character of `text` is literal. A name part of one or two characters
    // is looked for among the kShortSearchNames names seen last.
    virtual std::vector<PlayerRecord> searchPlayers(const std::string &text, int limit = 200) = 0;

    virtual RecordsResult addBan(ConsoleBan &ban) = 0; // sets ban.id
    // Fails with kBanLiftedAlready when the ban was no longer in force (another
    // console lifted it, or it ran out).
    virtual RecordsResult liftBan(std::int64_t id, const std::string &by, RecordTime now) = 0;
    // Bans in force at `now` on one server (its own and every-server bans)
    // or (empty) on all.
    virtual std::vector<ConsoleBan> activeBans(const std::string &server, RecordTime now) = 0;
    // Marks every ban that has run out as lifted by "expired"; gives back
    // those this call lifted (of two consoles at once, each ban goes to one).
    virtual std::vector<ConsoleBan> liftExpiredBans(RecordTime now) = 0;

    // One read of a server by the overview; reads older than
    // kServerReadKeepSeconds before it are dropped for that server.
    virtual RecordsResult recordServerRead(const ServerReadRecord &read) = 0;
    // The reads of one server from `from` (inclusive) to `to` (exclusive),
    // oldest first, kMaxServerReads of them at most.
    virtual std::vector<ServerReadRecord> serverHistory(const std::string &server, RecordTime from, RecordTime to) = 0;
    static constexpr RecordTime kServerReadKeepSeconds = 30 * 24 * 3600;
    static constexpr int kMaxServerReads = 100000;

    virtual int schemaVersion() = 0;

    // How the last call went: reads give back what they could, so whether
    // they reached the database is told here.
    virtual RecordsResult lastResult() const { return {}; }
    // Whether a change can be written now, without changing anything (a
    // file opened read-only or a database that refuses writes says no).
    virtual RecordsResult checkWritable() { return {}; }
    // A standing word about the store for the status line, said once when it
    // opens (a team database reached over the network without TLS); empty
    // for none. Known at opening: it asks the database nothing.
    virtual std::string notice() const { return {}; }
};

} // namespace vx
