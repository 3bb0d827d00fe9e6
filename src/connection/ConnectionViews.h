#pragma once

#include <string>
#include <vector>

namespace vx {

// The narrow views through which the server connection reaches its widgets.
// The Qt window implements them; tests use small fakes.

class ConsoleOutputView {
public:
    virtual ~ConsoleOutputView() = default;
    // Appends plain text at the end; follows the end only when the view was
    // showing it, so an administrator who scrolled up stays where he is.
    virtual void appendText(const std::string &text) = 0;
    virtual void clear() = 0;
};

class ConsoleInputView {
public:
    virtual ~ConsoleInputView() = default;
    virtual std::string text() const = 0;
    virtual void setText(const std::string &text) = 0;
};

// The console's history stepper: an integer stepper whose lowest value is -1.
class HistoryStepperView {
public:
    virtual ~HistoryStepperView() = default;
    virtual int value() const = 0;
    virtual void setValue(int value) = 0;
    virtual void setMaximum(int maximum) = 0;
};

// The main window's tabs. The labels "Players", "Maps", "Playlists" and
// "Config Builder" are the ones the program looks for.
enum class MainTab {
    Players,
    Maps,
    Playlists,
    RankedSettings,
    UnrankedSettings,
    Messages,
    ConfigBuilder,
    Records,
    Console
};

const char *mainTabLabel(MainTab tab);

// The tabs that fit a server, in display order: the five of the ranked set,
// or six of the unranked seven (Playlists while playlists are active, Maps
// while they are not).
std::vector<MainTab> tabSetFor(bool ranked, bool playlistsActive);

class TabView {
public:
    virtual ~TabView() = default;
    virtual std::vector<MainTab> tabs() const = 0;
    // Removes every tab and shows these, in order.
    virtual void setTabs(const std::vector<MainTab> &tabs) = 0;
    virtual void selectTab(MainTab tab) = 0;
    // The tab shown now; meaningful only while tabs() is not empty.
    virtual MainTab selectedTab() const = 0;
};

// A password field.
class PasswordFieldView {
public:
    virtual ~PasswordFieldView() = default;
    virtual void setText(const std::string &text) = 0;
};

} // namespace vx
