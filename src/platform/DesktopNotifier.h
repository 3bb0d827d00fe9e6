#pragma once

#include <string>

namespace vx {

// A notice for the administrator outside the console's windows, shown the
// desktop's own way (the system tray's balloon, or the desktop's
// notification service), for when the console sits behind other windows
// for hours.
class DesktopNotifier {
public:
    virtual ~DesktopNotifier() = default;

    // Shows `text` under `title`; says false when the desktop offers no way
    // to show it (the caller's own log still has it).
    virtual bool notify(const std::string &title, const std::string &text) = 0;
};

} // namespace vx
