#include "app/window/SharedParts.h"

#include "platform/Paths.h"
#include "platform/Preferences.h"
#include "preferences/ConsolePreferences.h"
#include "records/view/RecordsModule.h"
#include "rotations/RotationTraits.h"

#include <QCoreApplication>

namespace vx {

SharedParts::SharedParts(Alerts &alerts, Scheduler &scheduler, Preferences &preferences, Paths &paths,
                         BlockingWait *wait, BackgroundWorker *worker, PasswordVault *vault,
                         std::function<Dialogs &()> currentDialogs)
    : alerts(alerts), scheduler(scheduler), preferences(preferences), paths(paths), wait(wait),
      ownWorker(worker ? nullptr : std::make_unique<QtBackgroundWorker>()), worker(worker ? *worker : *ownWorker),
      trafficLog(std::make_shared<std::atomic<bool>>(preferences.boolValue(kTrafficLogKey))),
      store(paths.dataFolder() / SavedServerStore::kFileName, preferences, paths.loginName(), writer, alerts, vault),
      dialogs(std::move(currentDialogs)),
      mapRotation(paths.dataFolder() / MapRotationTraits::kFileName, writer, preferences, alerts, dialogs),
      messageRotation(paths.dataFolder() / MessageRotationTraits::kFileName, writer, preferences, alerts, dialogs),
      records(openConsoleRecords(scheduler, alerts, preferences, paths)),
      preferencesModel(preferences, consolePreferences()),
      // A shipped data file missing: the program cannot go on.
      catalogData(paths, alerts, [] { QCoreApplication::exit(1); })
{
    // The menus and the tabs work from the start, so the files are read now:
    // a save before the first connect writes their rotations back, not over them.
    messageRotation.loadRotation();
    mapRotation.loadRotation();
}

SharedParts::~SharedParts() = default;

RConOptions SharedParts::exchangeOptions() const
{
    RConOptions options;
    options.trafficLog = trafficLog;
    // Unset or nonsense keeps the exchange's own default.
    if (const long long seconds = preferences.intValue(kMapCommandTimeoutKey); seconds > 0)
        options.mapCommandTimeout = std::chrono::seconds(std::min(seconds, kMapCommandTimeoutMaximum));
    return options;
}

} // namespace vx
