/*
 * Builds the runs that carry one action to several servers, and the checks asked before them. Each
 * builder packs its action into a job that FleetRun calls once per server, on that server's own
 * thread, and names what the records will show. The job returns an outcome saying whether it
 * worked, what to display and whether anything went out, which decides if the action is recorded.
 * Since the jobs of one run share their captured data across threads, they only read it.
 */
#include "overview/fleet/FleetActions.h"

#include "config/ConfigLoadView.h"
#include "config/ConfigLoader.h"
#include "connection/CommandOutcome.h"
#include "connection/GameServer.h"
#include "maps/RotationSet.h"
#include "overview/fleet/UnseenAlerts.h"
#include "records/ReplyText.h"
#include "rotations/MessageRotationPlayer.h"

#include <utility>

namespace vx {

namespace {

// "… is too long for "EU #2": its request takes 1100 bytes, 77 more than the 1023 the server takes."
std::optional<std::string> requestLimitRefusal(const std::string &what, const std::string &command,
                                               const std::vector<FleetTarget> &targets)
{
    for (const auto &target : targets) {
        // An unusable target is never sent to, so it must not hold back the others.
        if (!target.unusable.empty())
            continue;
        // The request carries the password, so the same command can fit one server and be too long
        // for another. Exactly 1023 bytes still pass. The first target over the limit refuses the
        // command for all.
        const std::size_t bytes = commandRequestBytes(target.password, command);
        if (bytes > kRequestLimit)
            return what + " is too long for \"" + target.label + "\": its request takes " + std::to_string(bytes) +
                   " bytes, " + std::to_string(bytes - kRequestLimit) + " more than the " +
                   std::to_string(kRequestLimit) + " the server takes. Nothing was sent.";
    }
    return std::nullopt;
}

// One command, its reply as the sheet and the records show it.
FleetOutcome commandOutcomeOf(const RConReply &reply)
{
    // With no text of its own for the records, the run records the reply, with "failed: " before
    // it when the reply was not ok.
    return {reply.ok(), trimmedReply(reply.text), {}, {}, true, false};
}

// The loader's progress window, as one server's line: the settings sent of
// all of them.
class LoadProgressLine final : public ConfigLoadView {
public:
    explicit LoadProgressLine(FleetServerWork &work) : m_work(work) {}

    void showProgressWindow(const std::string &, double, double) override {}
    void setProgressMax(double progressMax) override { m_max = progressMax; }
    // The loader tells the position of the last setting sent.
    void setCurrentProgress(double lastSent) override
    {
        // The position counts from zero: after the setting at position 4, five have been sent.
        m_value = lastSent + 1;
        m_work.progress(m_text, m_value, m_max);
    }
    void setStatusText(const std::string &text) override
    {
        // Each progress call replaces text, value and maximum together, so the last known numbers
        // are sent along with the new text.
        m_text = text;
        m_work.progress(m_text, m_value, m_max);
    }
    void closeProgressWindow() override {}

private:
    FleetServerWork &m_work;
    std::string m_text;
    double m_value = 0;
    double m_max = 0;
};

} // namespace

// Measures the finished say command rather than the typed message, because what the command adds
// counts towards the limit too.
std::optional<std::string> messageRefusal(const std::string &message, const std::vector<FleetTarget> &targets)
{
    if (trimmed(message, " \t").empty())
        return "Type the message to send.";
    return requestLimitRefusal("The message", MessageRotationPlayer::sayCommand(message), targets);
}

std::unique_ptr<FleetRun> sendMessageRun(FleetParts &parts, std::vector<FleetTarget> targets,
                                         const std::string &message)
{
    // Built once and captured by value, since the job runs after this call has returned. The
    // records get the message as typed.
    const std::string command = MessageRotationPlayer::sayCommand(message);
    return std::make_unique<FleetRun>(parts, std::move(targets), FleetRun::Record{"say", message},
                                      [command](FleetServerWork &work) {
                                          return commandOutcomeOf(work.server().sendCommand(command));
                                      });
}

// Trimming only serves the test for blank input; the command is measured and later sent exactly as
// typed.
std::optional<std::string> commandRefusal(const std::string &command, const std::vector<FleetTarget> &targets)
{
    if (trimmed(command, " \t").empty())
        return "Type the command to run.";
    return requestLimitRefusal("The command", command, targets);
}

std::unique_ptr<FleetRun> runCommandRun(FleetParts &parts, std::vector<FleetTarget> targets,
                                        const std::string &command)
{
    return std::make_unique<FleetRun>(parts, std::move(targets), FleetRun::Record{"command", command},
                                      [command](FleetServerWork &work) {
                                          return commandOutcomeOf(work.server().sendCommand(command));
                                      });
}

std::unique_ptr<FleetRun> loadConfigRun(FleetParts &parts, std::vector<FleetTarget> targets,
                                        const std::string &fileName, std::string text)
{
    // The job captures the scheduler itself, not `parts`, and owns the file's text, which all the
    // servers' loads read.
    Scheduler &scheduler = parts.scheduler;
    return std::make_unique<FleetRun>(
        parts, std::move(targets), FleetRun::Record{"config", fileName},
        [&scheduler, text = std::move(text)](FleetServerWork &work) {
            UnseenAlerts alerts;
            LoadProgressLine line(work);
            ConfigLoadResult result;
            {
                // Already on the server's own thread: the load runs right here.
                ConfigLoader loader(work.server(), scheduler, alerts, line, [](std::function<void()> job) { job(); });
                // The hook and the stopper must be set before startLoad, which does the load on
                // this thread and would leave no chance afterwards.
                loader.setCompletionHook([&result](const ConfigLoadResult &done) { result = done; });
                work.whenCancelled([&loader] { loader.cancelLoad(); });
                loader.startLoad(text);
                // The stopper refers to the loader, so it has to be withdrawn before the loader
                // goes out of scope; a later cancel would otherwise call a destroyed object.
                work.whenCancelled({});
            }
            FleetOutcome outcome;
            // Counts the settings that went out, whatever came of them: 40 set and 2 refused make
            // 42 sent, and the load is not ok. With none sent, as when cancelled before the first,
            // nothing is recorded.
            const std::size_t sent = result.set + result.refused + result.failed;
            outcome.ok = !result.cancelled && result.refused == 0 && result.failed == 0;
            outcome.cancelled = result.cancelled;
            outcome.sent = sent > 0;
            outcome.text = configLoadSummary(result, ConfigSummaryWording::Line);
            outcome.details = configLoadProblems(result);
            // Given explicitly, so that a load with problems is recorded by its summary without
            // "failed: " before it.
            outcome.recorded = outcome.text;
            return outcome;
        });
}

std::unique_ptr<FleetRun> setMapRotationRun(FleetParts &parts, std::vector<FleetTarget> targets,
                                            const std::string &rotationName, BuiltRotation built)
{
    return std::make_unique<FleetRun>(
        parts, std::move(targets), FleetRun::Record{"maprotation", rotationName},
        [built = std::move(built)](FleetServerWork &work) {
            GameServer &server = work.server();
            // Checked per server on its own thread, because the length depends on that server's
            // password. A refusal here is marked as not sent and so leaves no record.
            if (auto refusal = rotationSetRefusal(built, server.dvarValue("rcon_password").value_or("")))
                return FleetOutcome{false, *refusal, {}, {}, false, false};
            const RotationSetOutcome set = sendRotation(server, built.text);
            // A step that failed still counts as sent, so the failure is recorded. The error names
            // the step, and colour codes are taken out for display.
            if (!set.ok())
                return FleetOutcome{false, stringByStrippingColorCodes(returnedAnErrorText(set.failedStep, set.reply)),
                                    {}, {}, true, false};
            return FleetOutcome{true, "Rotation set", {}, {}, true, false};
        });
}

} // namespace vx
