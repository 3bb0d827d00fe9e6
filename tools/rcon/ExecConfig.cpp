#include "ExecConfig.h"

#include "config/ConfigFileReader.h"
#include "config/ConfigLoadView.h"
#include "config/ConfigLoader.h"
#include "connection/CoDServer.h"
#include "platform/Alerts.h"
#include "platform/Scheduler.h"
#include "transport/ExchangeQueue.h"

#include <cstdio>
#include <deque>
#include <optional>
#include <thread>

namespace vx {

namespace {

constexpr int kUsageExit = 64;
constexpr int kNotAllSetExit = 5;

// Everything runs on the one thread of the process: work handed to the main
// thread runs at once, posted work when drain() comes to it. No timer ever
// starts in a client that does one thing and ends.
class InlineScheduler final : public Scheduler {
public:
    TimerId startTimer(std::chrono::milliseconds, bool, std::function<void()>) override { return kNoTimer; }
    void stopTimer(TimerId) override {}
    bool isTimerActive(TimerId) const override { return false; }
    TimerId postDelayed(std::chrono::milliseconds, std::function<void()> work) override
    {
        m_posted.push_back(std::move(work));
        return kNoTimer;
    }
    void cancelPosted(TimerId) override {}
    bool runOnMainAndWait(const std::function<void()> &work) override
    {
        work();
        return true;
    }
    bool isMainThread() const override { return std::this_thread::get_id() == m_main; }

    void drain()
    {
        while (!m_posted.empty()) {
            const std::function<void()> work = std::move(m_posted.front());
            m_posted.pop_front();
            work();
        }
    }

private:
    std::thread::id m_main = std::this_thread::get_id();
    std::deque<std::function<void()>> m_posted;
};

// What the connection would show in an alert goes to standard error, as the
// client's other failures do; nothing waits for an answer.
class StandardErrorAlerts final : public Alerts {
public:
    void showAlert(const std::string &, const std::string &text, const std::string &) override { print(text); }
    void showDetailedAlert(const std::string &, const std::string &text, const std::string &details,
                           const std::string &) override
    {
        print(details.empty() ? text : text + "\n" + details);
    }
    bool askYesNo(const std::string &, const std::string &, const std::string &, const std::string &) override
    {
        return false;
    }

private:
    static void print(std::string text)
    {
        if (text.empty() || text.back() != '\n')
            text += '\n';
        std::fputs(text.c_str(), stderr);
    }
};

// The loader's alerts in a terminal: each failure goes on without a
// question, and what became of every line is printed from the result at the
// end, so nothing is said twice.
class GoingOnAlerts final : public Alerts {
public:
    void showAlert(const std::string &, const std::string &, const std::string &) override {}
    bool askYesNo(const std::string &, const std::string &, const std::string &, const std::string &) override
    {
        return false;
    }
};

} // namespace

int execConfigFile(const std::filesystem::path &config, const std::string &host, std::int64_t port,
                   const std::string &password)
{
    // The file first: nothing goes to the server for a file that cannot be loaded.
    const ConfigFileText file = ConfigFileReader::read(config);
    if (!file) {
        std::fprintf(stderr, "vantorelix-rcon: cannot read %s: %s\n", config.string().c_str(), file.error.c_str());
        return kUsageExit;
    }

    // The connection reports a failed exchange in an alert, without its
    // code: the exchange keeps the last one for the exit status.
    std::optional<RConResult> lastFailure;
    RConExchange queued = serverExchange();
    RConExchange exchange = [&lastFailure, queued](const std::string &toHost, std::int64_t toPort,
                                                   const std::string &withPassword, const std::string &command,
                                                   ResendClass resend) {
        RConReply reply = queued(toHost, toPort, withPassword, command, resend);
        if (reply.code != RConResultSuccess)
            lastFailure = reply.code;
        return reply;
    };

    InlineScheduler scheduler;
    StandardErrorAlerts connectionAlerts;
    CoDServer server(connectionAlerts, scheduler, exchange);
    // What the window's status line would say (a server that runs only the
    // first command of a request) goes to standard error.
    server.statusNotices().subscribe([](const std::string &notice) { std::fprintf(stderr, "%s\n", notice.c_str()); });
    server.connectToHost(host, std::to_string(port), password);
    scheduler.drain();
    if (!server.isConnected())
        return static_cast<int>(lastFailure.value_or(RConResultError));

    GoingOnAlerts loadAlerts;
    NoConfigLoadWindow view;
    std::optional<ConfigLoadResult> loaded;
    ConfigLoader loader(server, scheduler, loadAlerts, view, [](std::function<void()> job) { job(); });
    loader.setCompletionHook([&loaded](const ConfigLoadResult &result) { loaded = result; });
    loader.startLoad(file.text);
    scheduler.drain();
    if (!loaded)
        return RConResultError;

    for (const ConfigLineReport &report : loaded->lines)
        if (report.outcome != ConfigLineOutcome::Set)
            std::printf("%s\n", configLineReportText(report).c_str());
    std::printf("%s\n", configLoadSummary(*loaded, ConfigSummaryWording::Line).c_str());
    std::fflush(stdout);
    return loaded->set == loaded->total ? 0 : kNotAllSetExit;
}

} // namespace vx
