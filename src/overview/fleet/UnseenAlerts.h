#pragma once

#include "platform/Alerts.h"

namespace vx {

// Alerts nobody sees: a command to several servers reports per server in its
// sheet instead, and a load goes on after a failure, which its end result
// lists. A question is answered No.
class UnseenAlerts final : public Alerts {
public:
    void showAlert(const std::string &, const std::string &, const std::string &) override {}
    bool askYesNo(const std::string &, const std::string &, const std::string &, const std::string &) override
    {
        return false;
    }
};

} // namespace vx
