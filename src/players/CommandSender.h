#pragma once

#include "transport/RConResult.h"

#include <string>

namespace vx {

// The part of the server connection the Players tab needs: one console
// command at a time (echoed and recorded by the connection) and whether a
// server is connected at all.
class CommandSender {
public:
    virtual ~CommandSender() = default;
    virtual RConReply sendCommand(const std::string &command) = 0;
    virtual bool isConnected() const = 0;
};

} // namespace vx
