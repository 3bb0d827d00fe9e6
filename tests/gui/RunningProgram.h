#pragma once

#include "SimThread.h"
#include "app/qt/ModalState.h"
#include "app/qt/QtBlockingWait.h"
#include "app/qt/QtScheduler.h"
#include "app/window/ConsoleProgram.h"
#include "servers/view/ConnectionAreaWidget.h"
#include "app/window/MainWindow.h"
#include "fakes/FakeAlerts.h"
#include "fakes/MemoryPreferences.h"
#include "fakes/TempPaths.h"

#include <functional>
#include <memory>

namespace vx::test {

// The whole program over fake alerts, memory preferences and a temporary data
// folder, with a simulated server on loopback; exchanges wait as in main().
struct RunningProgram {
    // `adjust` changes the preferences before the program reads them.
    RunningProgram(SimConfig config, SimState state, const std::function<void(MemoryPreferences &)> &adjust = {})
        : sim(std::move(config), std::move(state)), scheduler(modal), wait(modal)
    {
        ConsoleProgram::registerPreferenceDefaults(prefs);
        if (adjust)
            adjust(prefs);
        program = std::make_unique<ConsoleProgram>(alerts, scheduler, prefs, paths, &wait);
        window().show();
    }
    // As main() does when the loop ends: no worker waits for it after that.
    ~RunningProgram()
    {
        scheduler.shutDown();
        program.reset();
    }
    MainWindow &window() { return program->window(); }

    SimThread sim;
    ModalState modal;
    QtScheduler scheduler;
    QtBlockingWait wait;
    FakeAlerts alerts;
    MemoryPreferences prefs;
    TempPaths paths;
    std::unique_ptr<ConsoleProgram> program;
};

} // namespace vx::test
