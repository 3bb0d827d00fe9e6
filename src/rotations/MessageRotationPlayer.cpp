#include "rotations/MessageRotationPlayer.h"

#include "base/PlainNumber.h"
#include "base/TextUtils.h"
#include "connection/CommandOutcome.h"
#include "connection/GameServer.h"
#include "platform/Alerts.h"
#include "platform/Preferences.h"
#include "rotations/MessageEditingList.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <utility>

namespace vx {

namespace {

// Beyond this the timers of the platform overflow; a step that long is
// "stay on this message" in all but name.
constexpr std::int64_t kLongestStepSeconds = std::numeric_limits<int>::max() / 1000;

} // namespace

MessageRotationPlayer::MessageRotationPlayer(GameServer &server, Alerts &alerts, Scheduler &scheduler,
                                             Preferences &preferences, MessageEditingList &list,
                                             MessageFactsSource facts)
    : m_server(server), m_alerts(alerts), m_scheduler(scheduler), m_preferences(preferences), m_list(list),
      m_facts(std::move(facts))
{
    m_listSubscription = m_list.subscribeChanges([this] { updateTransportButtons(); });
}

MessageRotationPlayer::~MessageRotationPlayer()
{
    cancelPendingStep();
    m_list.unsubscribeChanges(m_listSubscription);
}

void MessageRotationPlayer::startRotation() { playFrom(m_scheduler.clockTime()); }

void MessageRotationPlayer::playFrom(Clock::time_point due)
{
    cancelPendingStep();
    if (m_list.count() == 0)
        return;
    m_playing = true;
    m_index = 0;
    m_shownDue = due;
    updateTransportButtons();
    displayCurrentMessage();
}

void MessageRotationPlayer::stopRotation()
{
    cancelPendingStep();
    m_playing = false;
    updateTransportButtons();
}

void MessageRotationPlayer::advanceRotation()
{
    // The step was due when its timer was set to fire; called before that,
    // it is due now.
    const Clock::time_point due = std::min(m_nextDue, m_scheduler.clockTime());
    cancelPendingStep();
    if (!m_playing)
        return;
    const std::int64_t next = m_index + 1;
    setCurrentMessageIndex(next);
    if (m_index == next) {
        m_shownDue = due;
        displayCurrentMessage();
    } else if (m_preferences.boolValue(kLoopPreference)) {
        playFrom(due);
    } else {
        stopRotation();
    }
}

void MessageRotationPlayer::displayCurrentMessage()
{
    setCurrentMessageIndex(m_index);
    if (m_list.count() == 0) {
        updateTransportButtons();
        return;
    }
    const MessageRow entry = m_list.row(static_cast<std::size_t>(m_index));
    // The next step counts from when this message was due. After an alert
    // it counts from its dismissal instead: the administrator has seen
    // nothing of the message's time. A Stop that came meanwhile leaves
    // nothing to schedule.
    const bool sent = broadcast(entry.message);
    const Clock::time_point from = sent ? m_shownDue : m_scheduler.clockTime();
    if (m_playing)
        if (const auto seconds = durationSeconds(entry.duration))
            scheduleNextStep(from, *seconds);
    updateTransportButtons();
}

void MessageRotationPlayer::setCurrentMessageIndex(std::int64_t index)
{
    const auto count = static_cast<std::int64_t>(m_list.count());
    m_index = (index < 0 || count == 0) ? 0 : std::min(index, count - 1);
}

void MessageRotationPlayer::sendQuickMessage(const std::string &text) { broadcast(text); }

bool MessageRotationPlayer::broadcast(const std::string &message)
{
    // The exchange refuses a request past the server's limit before it
    // goes out, so a message that grew too long by its facts is not sent.
    const RConReply reply = m_server.sendCommand(sayCommandWithFacts(message, m_facts ? m_facts() : MessageFacts{}));
    if (reply.ok())
        return true;
    showCommandFailure(m_alerts, "'Say' returned an error: " + reply.text);
    return false;
}

void MessageRotationPlayer::scheduleNextStep(Clock::time_point from, std::int64_t seconds)
{
    using std::chrono::milliseconds;
    const Clock::time_point now = m_scheduler.clockTime();
    // A step already past (an exchange longer than the message's time) comes
    // at once and counts as due now, so later steps do not crowd in to catch up.
    m_nextDue = std::max(from + std::chrono::seconds(seconds), now);
    const milliseconds wait = std::chrono::ceil<milliseconds>(m_nextDue - now);
    m_secondsLeft = std::chrono::ceil<std::chrono::seconds>(wait).count();
    m_stepTimer = m_scheduler.startTimer(wait, false, [this] {
        m_stepTimer = kNoTimer; // a one-shot timer is gone once it fired
        advanceRotation();
    });
    if (m_secondsLeft > 0)
        m_countdownTimer = m_scheduler.startTimer(std::chrono::seconds(1), true, [this] { countDown(); });
}

void MessageRotationPlayer::cancelPendingStep()
{
    m_scheduler.stopTimer(m_stepTimer);
    m_scheduler.stopTimer(m_countdownTimer);
    m_stepTimer = kNoTimer;
    m_countdownTimer = kNoTimer;
    m_nextDue = Clock::time_point::max();
}

void MessageRotationPlayer::countDown()
{
    if (m_secondsLeft > 0)
        --m_secondsLeft;
    m_changes.notify();
}

bool MessageRotationPlayer::canStart() const { return !m_playing && m_list.count() > 0; }

std::optional<std::int64_t> MessageRotationPlayer::secondsToNextStep() const
{
    if (m_stepTimer == kNoTimer)
        return std::nullopt;
    return m_secondsLeft;
}

std::string MessageRotationPlayer::statusText() const
{
    if (!m_playing)
        return {};
    const std::size_t count = m_list.count();
    if (count == 0)
        return "No messages to broadcast";
    // The index may lie past a list that shrank since the last step.
    const auto shown = std::min<std::size_t>(static_cast<std::size_t>(m_index), count - 1) + 1;
    std::string text = "Message " + std::to_string(shown) + " of " + std::to_string(count);
    if (const auto seconds = secondsToNextStep())
        return text + ", next in " + std::to_string(*seconds) + " s";
    // Its duration is no number: the rotation waits here for Stop.
    return text + ", held until Stop";
}

std::optional<std::int64_t> MessageRotationPlayer::durationSeconds(std::string_view text)
{
    text = trimmed(text, " \t");
    if (!isPlainNumberText(text))
        return std::nullopt;
    if (text.front() == '-')
        return 0;
    // The whole seconds, read digit by digit so a long one stops at the timer's limit.
    std::int64_t whole = 0;
    for (const char c : text.substr(text.front() == '+' ? 1 : 0)) {
        if (c == '.')
            break;
        whole = std::min(whole * 10 + (c - '0'), kLongestStepSeconds);
    }
    return whole;
}

std::string MessageRotationPlayer::sayCommand(std::string_view message) { return "say " + quotedArgument(message); }

std::string MessageRotationPlayer::tellCommand(std::string_view identifier, std::string_view message)
{
    return "tell " + std::string(identifier) + " " + quotedArgument(message);
}

std::string MessageRotationPlayer::textAsBroadcast(std::string_view message)
{
    const std::string quoted = quotedArgument(message);
    return quoted.substr(1, quoted.size() - 2);
}

} // namespace vx
