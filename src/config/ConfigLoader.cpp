#include "config/ConfigLoader.h"

#include "base/TextUtils.h"
#include "config/ConfigFileReader.h"
#include "config/ConfigLoadView.h"
#include "connection/CommandOutcome.h"
#include "connection/GameServer.h"
#include "platform/Alerts.h"
#include "platform/Scheduler.h"

#include <algorithm>
#include <limits>

namespace vx {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr const char *kSkippedTitle = "Configuration Line Skipped";
constexpr const char *kNotLoadedTitle = "Configuration Not Loaded";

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

ConfigLineReport ConfigLoader::send(const ConfigSetting &setting)
{
    ConfigLineReport report{setting.line, setting.text, setting.name, ConfigLineOutcome::Set, {}};
    // The connection refuses a value it must not send, before sending it.
    const RConReply reply = m_server.setDvar(setting.name, ConfigFileParser::valueToSend(setting));
    if (!reply.ok()) {
        report.outcome = reply.refused ? ConfigLineOutcome::Refused : ConfigLineOutcome::Failed;
        report.reason = stringByStrippingColorCodes(reply.text); // shown in the alert and the end sheet
    }
    return report;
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

    for (std::size_t index = 0; index < total; ++index) {
        const ConfigSetting &setting = settings[index];
        passSkippedLinesBefore(setting.line);
        if (m_cancel) {
            result.add({setting.line, setting.text, setting.name, ConfigLineOutcome::NotSent, {}});
            continue;
        }
        const auto elapsed = std::chrono::duration_cast<milliseconds>(Clock::now() - started);
        const std::string status = statusText(index, total, setting.name, estimateTimeLeft(index, total, elapsed));
        onMain([&] { m_view.setStatusText(status); });

        ConfigLineReport report = send(setting);
        if (report.outcome != ConfigLineOutcome::Set &&
            tellFailure(kCommandFailureTitle, formatText("Line %u: '%@' returned an error: %@", setting.line, setting.name,
                                                  report.reason)))
            m_cancel = true;
        result.add(std::move(report));
        // The position of the setting just sent, as the progress has always shown it.
        onMain([&] { m_view.setCurrentProgress(double(index)); });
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

std::string ConfigLoader::statusText(std::size_t index, std::size_t total, const std::string &name,
                                     std::chrono::milliseconds timeLeft)
{
    return formatText("%u of %u: %@\n%@", index + 1, total, name, timeLeftText(timeLeft));
}

std::chrono::milliseconds ConfigLoader::estimateTimeLeft(std::size_t index, std::size_t total,
                                                         std::chrono::milliseconds elapsed)
{
    if (index >= total)
        return milliseconds(0);
    milliseconds perSetting = kServerSpacing;
    if (index > 0)
        perSetting = std::max<milliseconds>(perSetting, elapsed / static_cast<long long>(index));
    return perSetting * static_cast<long long>(total - index);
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
