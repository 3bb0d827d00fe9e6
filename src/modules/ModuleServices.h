#pragma once

namespace vx {

class Alerts;
class BackgroundWorker;
class Dialogs;
class FileWriter;
class GameServer;
class Paths;
class Preferences;
class Scheduler;

// What every module is built from: the platform services and the one server.
// The composition root fills it once; the modules keep the references.
struct ModuleServices {
    GameServer &server;
    Alerts &alerts;
    Scheduler &scheduler;
    Preferences &preferences;
    Paths &paths;
    FileWriter &files;
    Dialogs &dialogs;
    BackgroundWorker &worker;
};

} // namespace vx
