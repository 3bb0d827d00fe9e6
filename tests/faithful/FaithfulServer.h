#pragma once

// The console's own objects against the simulated server as a real one
// behaves: fixed-length datagrams with leftovers after the NUL, text cut
// wherever a datagram is full, and the global 500 ms request spacing on.
#include "connection/ConnectionFakes.h"

#include "SimStateFile.h"
#include "SimThread.h"
#include "connection/CoDServer.h"
#include "fakes/FakeAlerts.h"
#include "fakes/ManualScheduler.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace vx::test {

constexpr const char *kFaithfulPassword = "faithful";

class FaithfulServerTest : public ::testing::Test {
protected:
    using Strings = std::vector<std::string>;

    FaithfulServerTest()
    {
        server.setConsoleViews(&console, &console, &console);
        server.setTabView(&tabs);
        server.setConnectHooks(&hooks);
    }

    // The default server changed by the state-file text `script`.
    void startServer(const std::string &script = {})
    {
        SimState state = SimState::makeDefault(kFaithfulPassword);
        ASSERT_EQ(simApplyStateText(state, script), "");
        sim = std::make_unique<SimThread>(SimConfig{}, std::move(state));
        ASSERT_TRUE(sim->ok()) << sim->error();
    }

    void connect(const std::string &password = kFaithfulPassword)
    {
        server.connectToHost("127.0.0.1", std::to_string(sim->port()), password);
    }

    Strings transcript() const { return sim->server().transcriptLines(); }

    // What the server received after the first `skip` requests.
    Strings transcriptAfter(std::size_t skip) const
    {
        const Strings all = transcript();
        return Strings(all.begin() + static_cast<std::ptrdiff_t>(std::min(skip, all.size())), all.end());
    }

    // The console's own pace must never make the server drop a request.
    void expectNothingDropped() const { EXPECT_EQ(sim->server().droppedRequests(), Strings{}); }

    FakeAlerts alerts;
    ManualScheduler scheduler;
    FakeConsole console;
    FakeTabs tabs;
    FakeConnectHooks hooks;
    CoDServer server{alerts, scheduler};
    std::unique_ptr<SimThread> sim;
};

} // namespace vx::test
