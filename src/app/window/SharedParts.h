#pragma once

#include "app/qt/QtBackgroundWorker.h"
#include "app/window/CurrentWindowDialogs.h"
#include "catalogs/CatalogData.h"
#include "platform/FileWriter.h"
#include "preferences/PreferencesModel.h"
#include "records/AsyncRecords.h"
#include "rotations/CoDMapRotation.h"
#include "rotations/CoDMessageRotation.h"
#include "servers/SavedServerStore.h"
#include "transport/ServerQueues.h"

#include <atomic>
#include <functional>
#include <memory>

namespace vx {

class Alerts;
class BackgroundWorker;
class BlockingWait;
class PasswordVault;
class Paths;
class Preferences;
class Scheduler;

// What every window of the program shares, one instance each: the platform
// services, the file writer, every server's one queue, the saved servers,
// the map and message rotation stores (their sheets over the window in
// use), the records store, the preferences' model and the parsed data files
// every window's catalogs list. Built before the
// first session and gone after the last.
struct SharedParts final {
    // `currentDialogs` gives the sheets of the window the administrator works in.
    SharedParts(Alerts &alerts, Scheduler &scheduler, Preferences &preferences, Paths &paths, BlockingWait *wait,
                BackgroundWorker *worker, PasswordVault *vault, std::function<Dialogs &()> currentDialogs);
    ~SharedParts();
    SharedParts(const SharedParts &) = delete;
    SharedParts &operator=(const SharedParts &) = delete;

    Alerts &alerts;
    Scheduler &scheduler;
    Preferences &preferences;
    Paths &paths;
    BlockingWait *wait;
    AtomicFileWriter writer; // every file the program writes goes through it
    // The loader's worker when main() hands in none. It outlives the sessions.
    std::unique_ptr<QtBackgroundWorker> ownWorker;
    BackgroundWorker &worker;
    // The traffic log's switch: set on the main thread, read by every exchange on its thread.
    std::shared_ptr<std::atomic<bool>> trafficLog;
    ServerQueues queues;
    SavedServerStore store;
    CurrentWindowDialogs dialogs;
    CoDMapRotation mapRotation;
    CoDMessageRotation messageRotation;
    std::unique_ptr<AsyncRecords> records;
    PreferencesModel preferencesModel;
    // Read at a window's first connection, again only when a file changed.
    CatalogData catalogData;

    // What every exchange chain of the program is built with: the traffic
    // log's switch, and the wait for a map command as the preference says.
    // Read on the main thread: exchanges run on others, where the
    // preferences are not to be touched.
    RConOptions exchangeOptions() const;
};

} // namespace vx
