#pragma once

// The fixture of the integration suites: the simulated server on a thread of
// its own, on an ephemeral port of 127.0.0.1, and one server connection to it
// over real UDP with fakes around it.
#include "SimStateFile.h"
#include "SimThread.h"
#include "connection/CoDServer.h"
#include "fakes/ConnectionFakes.h"
#include "fakes/FakeAlerts.h"
#include "fakes/ManualScheduler.h"
#include "transport/ExchangeQueue.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vx::test {

class SimConnectionTest : public ::testing::Test {
protected:
    using Strings = std::vector<std::string>;

    SimConnectionTest() { server.participants().add(hooks); }

    // Starts the default server guarded by `password`, first changed by
    // `adjust` and then by the state-file text `script`.
    void startServer(const std::string &password, const std::function<void(SimState &)> &adjust = {},
                     const std::string &script = {}, SimConfig config = {})
    {
        SimState state = SimState::makeDefault(password);
        if (adjust)
            adjust(state);
        ASSERT_EQ(simApplyStateText(state, script), "");
        sim = std::make_unique<SimThread>(std::move(config), std::move(state));
        ASSERT_TRUE(sim->ok()) << sim->error();
    }

    void connect(const std::string &password)
    {
        server.connectToHost("127.0.0.1", std::to_string(sim->port()), password);
    }

    // Every line the server wrote, its notes ("#dropped …") included.
    Strings transcript() const { return sim->server().transcriptLines(); }
    // What the server received after the first `skip` requests.
    Strings transcriptAfter(std::size_t skip) const
    {
        const Strings all = transcript();
        return Strings(all.begin() + static_cast<std::ptrdiff_t>(std::min(skip, all.size())), all.end());
    }
    // The commands it ran, without its notes.
    Strings requests() const
    {
        Strings result;
        for (const auto &line : transcript())
            if (line.rfind('#', 0) != 0)
                result.push_back(line);
        return result;
    }

    // The console's own pace must never make the server drop a request.
    void expectNothingDropped() const { EXPECT_EQ(sim->server().droppedRequests(), Strings{}); }

    FakeAlerts alerts;
    ManualScheduler scheduler;
    FakeConsole console;
    FakeTabs tabs;
    FakeConnectHooks hooks;
    // The exchange chain the program builds, without the window's wait.
    CoDServer server{alerts, scheduler, serverExchange()};
    ConsoleController consoleController{server, console, console, console, &tabs};
    TabSetFollower tabSet{server, tabs};
    std::unique_ptr<SimThread> sim;
};

} // namespace vx::test
