#pragma once

#include "players/PlayerInst.h"
#include "records/RecordTypes.h"

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace vx {

class AsyncRecords;
class GameServer;

// The console's bans on a server no window is connected to: handed the
// players one read of the server saw, it kicks, with the ban's reason,
// every one whose GUID has a ban in force there (a ban for every server, or
// one set on that server) and records each kick as an "enforce" action with
// the server it ran on. As the checked actions do, the slots are read again
// just before ("teamstatus"), and a slot that holds someone else now is
// left alone. Bots (GUID 0) and the democlient are never kicked.
//
// Nothing here waits on the network or the database: the bans are read on
// the records thread and the commands go out through the server's
// background calls; every answer comes back on the main thread.
class FleetBanEnforcer final {
public:
    FleetBanEnforcer(AsyncRecords &records, std::string login, RecordClock clock);
    ~FleetBanEnforcer();
    FleetBanEnforcer(const FleetBanEnforcer &) = delete;
    FleetBanEnforcer &operator=(const FleetBanEnforcer &) = delete;

    // `server` by its identity (serverIdentity); `gameServer` talks to that
    // server and stays until `done` has run. `done`, when given, hears the
    // enforcements recorded (none when nobody banned was there). While one
    // round for a server runs, another for it is not started.
    using Done = std::function<void(const std::vector<ActionRecord> &)>;
    void enforce(const std::string &server, const std::vector<PlayerInst> &players, GameServer &gameServer,
                 Done done = {});
    // The same where the connection to the server is made only when needed:
    // `connect` is asked only once someone banned there was seen, and hands
    // `ready` the server (which stays until `done` has run), or none when it
    // could not be reached; `ready` runs on the main thread.
    using ServerReady = std::function<void(GameServer *)>;
    using Connect = std::function<void(ServerReady ready)>;
    void enforce(const std::string &server, const std::vector<PlayerInst> &players, Connect connect,
                 Done done = {});

    // Whether a round for `server` is under way.
    bool busy(const std::string &server) const { return m_busy.count(server) != 0; }

private:
    void kickBanned(const std::string &server, const std::vector<PlayerInst> &players,
                    const std::vector<ConsoleBan> &bans, const Connect &connect, Done done);
    void kickStillThere(const std::string &server, const std::vector<PlayerInst> &chosen,
                        const std::map<std::string, ConsoleBan> &banned, GameServer &gameServer, Done done);
    void finish(const std::string &server, const std::vector<ActionRecord> &recorded, const Done &done);

    AsyncRecords &m_records;
    std::string m_login;
    RecordClock m_clock;
    std::set<std::string> m_busy;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace vx
