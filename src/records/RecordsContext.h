#pragma once

#include "records/RecordTypes.h"

#include <functional>
#include <string>

namespace vx {

class Alerts;
class GameServer;
class PlayerListController;
class PlayerTable;
class AsyncRecords;
class Scheduler;

// What the checked actions and the ban keeper share: the connection, the
// Players tab's list and table, the records (none when the console runs
// without), who is at the keyboard and which server this is.
struct RecordsContext {
    GameServer &server;
    PlayerTable &table;
    PlayerListController &list;
    Alerts &alerts;
    Scheduler &scheduler;
    AsyncRecords *records = nullptr;
    std::string login;
    // "host:port" of the connected server.
    std::function<std::string()> serverName;
    RecordClock clock;
};

} // namespace vx
