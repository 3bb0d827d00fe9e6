#include "config/ConfigLoader.h"

#include "base/TextUtils.h"
#include "config/ConfigFileReader.h"
#include "config/ConfigLoadView.h"
#include "connection/CommandOutcome.h"
#include "connection/GameServer.h"
#include "platform/Alerts.h"
#include "platform/Scheduler.h"
#include "transport/RequestPacking.h"

#include <algorithm>
#include <limits>
#include <optional>

namespace vx {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr const char *kSkippedTitle = "Configuration Line Skipped";
constexpr const char *kNotLoadedTitle = "Configuration Not Loaded";
constexpr const char *kPasswordDvar = "rcon_password";

} // namespace

struct ConfigLoader::Job {
    ConfigFileLines lines;
    ConfigLoadResult result;
};

ConfigLoader::ConfigLoader(GameServer &server, Scheduler &scheduler, Alerts &alerts, ConfigLoadView &view,
                           BackgroundRunner runInBackground)
    : m_server(server), m_scheduler(scheduler), m_alerts(alerts), m_view(view),
      m_runInBackground(std::move(runInBackground))
{
}

ConfigLoader::~ConfigLoader() { m_cancel = true; }

bool ConfigLoader::loadConfigFile(const std::filesystem::path &path)
{
    if (m_loading)
        return false;
    if (!m_server.isConnected()) {
        m_alerts.showAlert(kNotLoadedTitle, "No server is connected: connect to the server, then load the file.");
        return false;
    }
    ConfigFileText file = ConfigFileReader::read(path);
    if (!file) {
        m_alerts.showAlert(kNotLoadedTitle,
                           "The file \"" + path.string() + "\" could not be read: " + file.error);
        return false;
    }
    m_loading = true;
    m_cancel = false;
    m_scheduler.postDelayed(kStartDelay, [this, alive = std::weak_ptr<int>(m_lifetime), text = std::move(file.text)] {
        if (alive.lock())
            startLoad(text);
    });
    return true;
}

void ConfigLoader::startLoad(const std::string &text)
{
    m_loading = true;
    m_view.showProgressWindow(kTitle, 100, 0);
    auto job = std::make_shared<Job>();
    job->lines = ConfigFileParser::parseLines(text);
    m_view.setProgressMax(double(job->lines.settings.size()));
    m_runInBackground([this, job] { run(job); });
}

void ConfigLoader::cancelLoad() { m_cancel = true; }

void ConfigLoader::onMain(const std::function<void()> &work) { m_scheduler.runOnMainAndWait(work); }

bool ConfigLoader::tellFailure(const std::string &title, const std::string &text)
{
    bool stop = false;
    onMain([&] { stop = m_alerts.showAlertOfferingStop(title, text, kStopButton); });
    return stop;
}

std::vector<std::size_t> ConfigLoader::planRequests(const std::vector<ConfigSetting> &settings, std::size_t from,
                                                   std::size_t to) const
{
    std::vector<std::string> commands;
    commands.reserve(to - from);
    for (std::size_t i = from; i < to; ++i)
        commands.push_back(setCommandText(settings[i].name, ConfigFileParser::valueToSend(settings[i])));
    // The password the server holds: the cache follows a set of it.
    const std::size_t passwordBytes = wireBytes(m_server.dvarValue(kPasswordDvar).value_or(""));
    return packIntoRequests(commands, passwordBytes);
}

void ConfigLoader::run(const std::shared_ptr<Job> &job)
{
    const Clock::time_point started = Clock::now();
    const std::vector<ConfigSetting> &settings = job->lines.settings;
    const std::vector<ConfigSkippedLine> &skipped = job->lines.skipped;
    ConfigLoadResult &result = job->result;
    const std::size_t total = settings.size();

    // The skipped lines before `line` in the file, each at its place: one
    // whose value cannot be sent as written is told then, as a failure is.
    std::size_t nextSkipped = 0;
    const auto passSkippedLinesBefore = [&](std::size_t line) {
        for (; nextSkipped < skipped.size() && skipped[nextSkipped].line < line; ++nextSkipped) {
            const ConfigSkippedLine &lineSkipped = skipped[nextSkipped];
            result.add({lineSkipped.line, lineSkipped.text, lineSkipped.name, ConfigLineOutcome::Skipped,
                        lineSkipped.reason});
            if (lineSkipped.unsendableValue && !m_cancel &&
                tellFailure(kSkippedTitle, formatText("Line %u ('%@') was skipped: %@", lineSkipped.line,
                                                      lineSkipped.name, lineSkipped.reason)))
                m_cancel = true;
        }
    };
    // The settings from `from` up to the next line that is told when the
    // load comes to it: a request ends there, so the settings before it
    // have gone out, as one by one they would.
    const auto runEnd = [&](std::size_t from) {
        std::size_t to = from;
        const std::size_t firstLine = settings[from].line;
        std::size_t toldLine = std::numeric_limits<std::size_t>::max();
        for (std::size_t k = nextSkipped; k < skipped.size(); ++k)
            if (skipped[k].unsendableValue && skipped[k].line > firstLine) {
                toldLine = skipped[k].line;
                break;
            }
        while (to < total && settings[to].line < toldLine)
            ++to;
        return to;
    };

    std::size_t requestsSent = 0;
    std::size_t index = 0;
    while (index < total && !m_cancel) {
        passSkippedLinesBefore(settings[index].line);
        if (m_cancel)
            break;
        const std::size_t end = runEnd(index);
        const auto elapsed = std::chrono::duration_cast<milliseconds>(Clock::now() - started);
        // The requests left: packed by the rule at first, then at the share
        // of settings per request seen so far (packing may be off).
        std::size_t requestsLeft = 0;
        if (requestsSent == 0)
            requestsLeft = planRequests(settings, index, total).size();
        else
            requestsLeft = ((total - index) * requestsSent + index - 1) / index;
        requestsLeft = std::max<std::size_t>(1, requestsLeft);
        const std::string status =
            statusText(index, total, estimateTimeLeft(requestsSent, requestsSent + requestsLeft, elapsed));
        onMain([&] { m_view.setStatusText(status); });

        std::vector<std::pair<std::string, std::string>> assignments;
        assignments.reserve(end - index);
        for (std::size_t i = index; i < end; ++i)
            assignments.emplace_back(settings[i].name, ConfigFileParser::valueToSend(settings[i]));
        // As many as the connection puts in one request, the outcome of each
        // read from the joint reply by its name; it refuses a value it must
        // not send, before sending it.
        const std::vector<RConReply> replies = m_server.setDvars(assignments, [](std::size_t) { return false; });
        ++requestsSent;
        const std::size_t sent = std::clamp<std::size_t>(replies.size(), 1, end - index);

        std::optional<std::string> toldFailure;
        for (std::size_t i = index; i < index + sent; ++i) {
            const ConfigSetting &setting = settings[i];
            passSkippedLinesBefore(setting.line);
            ConfigLineReport report{setting.line, setting.text, setting.name, ConfigLineOutcome::Set, {}};
            const RConReply noReply{RConResultError, "The server connection gave no reply for the setting."};
            const RConReply &reply = i - index < replies.size() ? replies[i - index] : noReply;
            if (!reply.ok()) {
                report.outcome = reply.refused ? ConfigLineOutcome::Refused : ConfigLineOutcome::Failed;
                report.reason = stringByStrippingColorCodes(reply.text); // shown in the alert and the end sheet
            }
            // A refusal (the server's, or the value rule's before sending) is
            // told for each setting; a failed exchange (a time-out, no
            // connection) fails every setting of its request alike and is told
            // once. After Stop Loading the rest is in the end sheet.
            const bool exchangeFailed = report.outcome == ConfigLineOutcome::Failed &&
                                        !setRefusalReason(assignments[i - index].first, assignments[i - index].second);
            const bool toldAlready = exchangeFailed && report.reason == toldFailure;
            if (report.outcome != ConfigLineOutcome::Set && !m_cancel && !toldAlready) {
                if (exchangeFailed)
                    toldFailure = report.reason;
                if (tellFailure(kCommandFailureTitle, formatText("Line %u: '%@' returned an error: %@", setting.line,
                                                                 setting.name, report.reason)))
                    m_cancel = true;
            }
            result.add(std::move(report));
        }
        index += sent;
        // The position of the last setting sent, as the progress has always shown it.
        onMain([&] { m_view.setCurrentProgress(double(index - 1)); });
    }
    for (; index < total; ++index) {
        const ConfigSetting &setting = settings[index];
        passSkippedLinesBefore(setting.line);
        result.add({setting.line, setting.text, setting.name, ConfigLineOutcome::NotSent, {}});
    }
    passSkippedLinesBefore(std::numeric_limits<std::size_t>::max());
    result.cancelled = m_cancel;

    const std::string title = result.cancelled ? "Configuration Load Stopped" : "Configuration Loaded";
    const std::string summary = configLoadSummary(result) + ".";
    const std::string problems = configLoadProblems(result);
    onMain([&] {
        m_view.closeProgressWindow();
        m_cancel = false;
        m_loading = false;
        // The tabs read the server again while the administrator reads what
        // the load did.
        if (m_completion)
            m_completion(result);
        if (problems.empty())
            m_alerts.showAlert(title, summary);
        else
            m_alerts.showDetailedAlert(title, summary, problems);
    });
}

std::string ConfigLoader::statusText(std::size_t sent, std::size_t total, std::chrono::milliseconds timeLeft)
{
    return formatText("%u of %u %@, %@", sent, total, total == 1 ? "setting" : "settings", timeLeftText(timeLeft));
}

std::chrono::milliseconds ConfigLoader::estimateTimeLeft(std::size_t index, std::size_t total,
                                                         std::chrono::milliseconds elapsed)
{
    if (index >= total)
        return milliseconds(0);
    milliseconds perRequest = kServerSpacing;
    if (index > 0)
        perRequest = std::max<milliseconds>(perRequest, elapsed / static_cast<long long>(index));
    return perRequest * static_cast<long long>(total - index);
}

std::string ConfigLoader::timeLeftText(std::chrono::milliseconds timeLeft)
{
    // Whole seconds, rounded up: "0 s left" would come before the last one ends.
    const long long seconds = std::max<long long>(1, (timeLeft.count() + 999) / 1000);
    if (seconds < 60)
        return formatText("about %d s left", seconds);
    return formatText("about %d min %d s left", seconds / 60, seconds % 60);
}

} // namespace vx
