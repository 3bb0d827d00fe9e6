#include "config/ConfigLoader.h"

#include "base/TextUtils.h"
#include "connection/SetReply.h"
#include "config/ConfigFileReader.h"
#include "config/ConfigLoadView.h"
#include "connection/GameServer.h"
#include "platform/Alerts.h"
#include "platform/Scheduler.h"

#include <algorithm>

namespace vx {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr const char *kFailureTitle = "Remote Command Failure";

} // namespace

struct ConfigLoader::Job {
    std::vector<ConfigSetting> settings;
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
    ConfigFileText file = ConfigFileReader::read(path);
    if (!file) {
        m_alerts.showAlert("Configuration Not Loaded",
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
    job->settings = ConfigFileParser::parse(text);
    job->result.total = job->settings.size();
    m_view.setProgressMax(double(job->settings.size()));
    m_runInBackground([this, job] { run(job); });
}

void ConfigLoader::cancelLoad() { m_cancel = true; }

void ConfigLoader::onMain(const std::function<void()> &work) { m_scheduler.runOnMainAndWait(work); }

void ConfigLoader::run(const std::shared_ptr<Job> &job)
{
    const Clock::time_point started = Clock::now();
    const std::size_t total = job->settings.size();
    for (std::size_t index = 0; index < total; ++index) {
        if (m_cancel) {
            job->result.cancelled = true;
            break;
        }
        const ConfigSetting &setting = job->settings[index];
        const auto elapsed = std::chrono::duration_cast<milliseconds>(Clock::now() - started);
        const std::string status = statusText(index, total, setting.name, estimateTimeLeft(index, total, elapsed));
        onMain([&] { m_view.setStatusText(status); });

        std::optional<std::string> error = ConfigFileParser::refusalReason(setting);
        if (!error) {
            const RConReply reply = m_server.setDvar(setting.name, ConfigFileParser::valueToSend(setting));
            if (!reply.ok() || isRefusedSet(reply.text))
                error = stringByStrippingColorCodes(reply.text);
        }
        if (error) {
            ++job->result.failed;
            const std::string alertText = formatText("'%@' returned an error: %@", setting.name, *error);
            onMain([&] { m_alerts.showAlert(kFailureTitle, alertText); });
        } else {
            ++job->result.sent;
        }
        // The position of the setting just sent, as the progress has always shown it.
        onMain([&] { m_view.setCurrentProgress(double(index)); });
    }
    onMain([&] {
        m_view.closeProgressWindow();
        m_cancel = false;
        m_loading = false;
        if (m_completion)
            m_completion(job->result);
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
