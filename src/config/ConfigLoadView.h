#pragma once

#include <string>

namespace vx {

// The progress window of a configuration load, as the loader drives it. All
// calls come on the main thread; the worker waits for each.
class ConfigLoadView {
public:
    virtual ~ConfigLoadView() = default;

    // Shows the window over the main window, which takes no input meanwhile.
    virtual void showProgressWindow(const std::string &title, double progressMax, double currentProgress) = 0;
    virtual void setProgressMax(double progressMax) = 0;
    virtual void setCurrentProgress(double currentProgress) = 0;
    // "12 of 300: scr_tdm_scorelimit" and the time left, before each setting.
    virtual void setStatusText(const std::string &text) = 0;
    virtual void closeProgressWindow() = 0;
};

} // namespace vx
