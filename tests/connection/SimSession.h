#pragma once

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

// The server connection connected over real UDP to the simulator on a
// thread, its state set by a script; what arrives at the server after the
// handshake is read back from its transcript.
class SimSession {
public:
    static constexpr const char *kPassword = "simsecret";

    explicit SimSession(const char *script)
    {
        server.setConsoleViews(&console, &console, &console);
        server.setTabView(&tabs);
        server.setConnectHooks(&hooks);
        SimState state = SimState::makeDefault(kPassword);
        EXPECT_EQ(simApplyStateText(state, script), "");
        sim = std::make_unique<SimThread>(SimConfig{}, std::move(state));
        EXPECT_TRUE(sim->ok()) << sim->error();
        server.connectToHost("127.0.0.1", std::to_string(sim->port()), kPassword);
        EXPECT_TRUE(server.isConnected());
        tabs.selected = MainTab::Players;
        handshakeLines = sim->server().transcriptLines().size();
    }

    std::vector<std::string> received() const
    {
        const std::vector<std::string> all = sim->server().transcriptLines();
        return std::vector<std::string>(all.begin() + std::ptrdiff_t(std::min(handshakeLines, all.size())), all.end());
    }
    // "host:port" as the connection knows the server.
    std::string serverName() const { return server.host() + ":" + std::to_string(server.port()); }

    FakeAlerts alerts;
    ManualScheduler scheduler;
    FakeConsole console;
    FakeTabs tabs;
    FakeConnectHooks hooks;
    CoDServer server{alerts, scheduler};
    std::unique_ptr<SimThread> sim;
    std::size_t handshakeLines = 0;
};

} // namespace vx::test
