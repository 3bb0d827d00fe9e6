#pragma once

#include "transport/HostResolution.h"
#include "transport/RCon.h"

#include <string>

namespace vx {

class BlockingWait;

// What the window shows while an exchange is in flight.
class ExchangeActivityView {
public:
    virtual ~ExchangeActivityView() = default;
    virtual void exchangeStarted(const std::string &activity) = 0;
    virtual void exchangeEnded() = 0;
};

// The exchange as the window's thread must run it: through `wait`, so the
// window keeps drawing, with `view` told what is being sent. Off the main
// thread it is the inner exchange itself. While the program closes, no
// exchange starts.
RConExchange waitingExchange(RConExchange inner, BlockingWait &wait, ExchangeActivityView *view);

// The host's lookup as the window's thread must run it: through `wait`, as
// an exchange is, with `view` told which host is being looked up; a name may
// take seconds when the name server is slow. Off the main thread it is
// `inner` itself. While the program closes it resolves nothing.
HostResolver waitingResolver(HostResolver inner, BlockingWait &wait, ExchangeActivityView *view);

// "Sending <command>…" for the status line. A command that names
// rcon_password is cut after that name, so a password never shows.
std::string exchangeActivityText(const std::string &command);

inline constexpr const char *kClosingText = "The program is closing.";

} // namespace vx
