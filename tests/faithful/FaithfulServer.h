#pragma once

// The console's own objects against the simulated server as a real one
// behaves: fixed-length datagrams with leftovers after the NUL, text cut
// wherever a datagram is full, and the global 500 ms request spacing on.
#include "fakes/SimConnectionTest.h"

#include <string>

namespace vx::test {

constexpr const char *kFaithfulPassword = "faithful";

class FaithfulServerTest : public SimConnectionTest {
protected:
    // The default server changed by the state-file text `script`.
    void startServer(const std::string &script = {}) { SimConnectionTest::startServer(kFaithfulPassword, {}, script); }

    void connect(const std::string &password = kFaithfulPassword) { SimConnectionTest::connect(password); }
};

} // namespace vx::test
