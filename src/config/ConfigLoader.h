#pragma once

#include "config/ConfigFileParser.h"
#include "config/ConfigLoadResult.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vx {

class Alerts;
class ConfigLoadView;
class GameServer;
class Scheduler;

// Loads a configuration file into the server: every setting line becomes one
// dvar assignment, sent in file order on a background worker while the
// progress window covers the main window, as many consecutive assignments in
// one request as fit (each one's outcome read from the joint reply by its
// name). Every step that touches the window runs on the main thread while
// the worker waits. Each failure is told as the request that held it comes
// back, with the choice to stop there; at the end a sheet says what the load
// did, line by line.
class ConfigLoader final {
public:
    // Runs the job on a background worker.
    using BackgroundRunner = std::function<void(std::function<void()>)>;
    using CompletionHook = std::function<void(const ConfigLoadResult &)>;

    static constexpr auto kStartDelay = std::chrono::seconds(1);
    // The engine answers one request every 500 ms, whoever sends it. The
    // loader keeps no wait of its own between requests: an exchange ends only
    // after the server has been silent for that long, and every exchange with
    // a server waits its turn in that server's one queue, so no request
    // reaches the server inside its window.
    static constexpr auto kServerSpacing = std::chrono::milliseconds(500);
    static constexpr const char *kTitle = "Loading configuration...";
    static constexpr const char *kStopButton = "Stop Loading";

    ConfigLoader(GameServer &server, Scheduler &scheduler, Alerts &alerts, ConfigLoadView &view,
                 BackgroundRunner runInBackground);
    ~ConfigLoader();
    ConfigLoader(const ConfigLoader &) = delete;
    ConfigLoader &operator=(const ConfigLoader &) = delete;

    // Reads `path` (chosen in the open dialog) and starts the load one second
    // later. False, after an alert, when the file cannot be read or no server
    // is connected; false too while a load is under way.
    bool loadConfigFile(const std::filesystem::path &path);
    // The delayed part: shows the progress window, parses and starts the worker.
    void startLoad(const std::string &text);

    // Stops after the request being sent. Any thread.
    void cancelLoad();
    bool isLoading() const { return m_loading; }

    // Runs on the main thread after every load, once the window has closed
    // and the end sheet has been read.
    void setCompletionHook(CompletionHook hook) { m_completion = std::move(hook); }

    // "120 of 300 settings, about 4 s left": the settings sent so far, and
    // the estimate.
    static std::string statusText(std::size_t sent, std::size_t total, std::chrono::milliseconds timeLeft);
    // The time the requests from `index` on (of `total`) still take: at
    // least the server's spacing each, more when the ones sent so far took
    // longer.
    static std::chrono::milliseconds estimateTimeLeft(std::size_t index, std::size_t total,
                                                      std::chrono::milliseconds elapsed);
    // "about 2 min 30 s left", "about 1 s left".
    static std::string timeLeftText(std::chrono::milliseconds timeLeft);

private:
    struct Job;
    void run(const std::shared_ptr<Job> &job);
    // How many settings of [from, to) go in each request by the packing
    // rule: for the first estimate of the time left.
    std::vector<std::size_t> planRequests(const std::vector<ConfigSetting> &settings, std::size_t from,
                                          std::size_t to) const;
    // On the main thread; true when the administrator chose to stop.
    bool tellFailure(const std::string &title, const std::string &text);
    void onMain(const std::function<void()> &work);

    GameServer &m_server;
    Scheduler &m_scheduler;
    Alerts &m_alerts;
    ConfigLoadView &m_view;
    BackgroundRunner m_runInBackground;
    CompletionHook m_completion;
    std::atomic<bool> m_loading{false};
    std::atomic<bool> m_cancel{false};
    // The delayed start holds a weak copy: gone with the loader, it does nothing.
    std::shared_ptr<int> m_lifetime = std::make_shared<int>(0);
};

} // namespace vx
