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
    // "120 of 300 settings, about 4 s left", before each request.
    virtual void setStatusText(const std::string &text) = 0;
    virtual void closeProgressWindow() = 0;
};

// A load without a window (a command-line client, a benchmark): the result
// says it all.
class NoConfigLoadWindow final : public ConfigLoadView {
public:
    void showProgressWindow(const std::string &, double, double) override {}
    void setProgressMax(double) override {}
    void setCurrentProgress(double) override {}
    void setStatusText(const std::string &) override {}
    void closeProgressWindow() override {}
};

} // namespace vx
