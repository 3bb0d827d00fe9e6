#pragma once

#include "base/Observers.h"
#include "platform/Scheduler.h"
#include "rotations/MessagePlaceholders.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vx {

class Alerts;
class GameServer;
class MessageEditingList;
class Preferences;

// Broadcasts the message editing list with "say", one entry after another,
// each staying current for its duration; at the end it stops or, with the
// loop preference on, starts over. Also sends one-off quick messages. The
// list is read as shown at every step, so it may change while playing.
// Every message goes out with its placeholders replaced from the facts of
// the moment it is sent; the message file keeps them as typed.
class MessageRotationPlayer final {
public:
    static constexpr const char *kLoopPreference = "checkBoxLoopMessages";

    MessageRotationPlayer(GameServer &server, Alerts &alerts, Scheduler &scheduler, Preferences &preferences,
                          MessageEditingList &list, MessageFactsSource facts = {});
    ~MessageRotationPlayer();
    MessageRotationPlayer(const MessageRotationPlayer &) = delete;
    MessageRotationPlayer &operator=(const MessageRotationPlayer &) = delete;

    // Plays from the first message; does nothing while the list is empty.
    void startRotation();
    // Stops playing; the pending step is dropped. Also on disconnect.
    void stopRotation();
    // The step timer's action: the next entry, or the end-of-list rule.
    void advanceRotation();
    // Broadcasts the entry at the index and schedules the next step.
    void displayCurrentMessage();
    // Kept within the list: 0 when negative or when the list is empty.
    void setCurrentMessageIndex(std::int64_t index);

    // Broadcasts the text once; a failure is reported like a rotation step.
    void sendQuickMessage(const std::string &text);

    std::int64_t currentPlayState() const { return m_playing ? 1 : 0; }
    bool isPlaying() const { return m_playing; }
    std::int64_t currentMessageIndex() const { return m_index; }
    // Start and Stop as the transport buttons should be.
    bool canStart() const;
    bool canStop() const { return m_playing; }
    // Whole seconds until the next step; none when no step is pending.
    std::optional<std::int64_t> secondsToNextStep() const;
    // "Message 2 of 5, next in 12 s" while playing; empty when stopped.
    std::string statusText() const;

    // Called after every change of the play state, the index, the countdown
    // and the list, so that the buttons, the status and the highlighted row
    // can follow (the transport buttons' refresh).
    SubscriptionId subscribe(std::function<void()> callback) { return m_changes.subscribe(std::move(callback)); }
    void unsubscribe(SubscriptionId id) { m_changes.unsubscribe(id); }

    // The step's length: after trimming blanks a decimal number with an
    // optional sign and fraction, of which the whole seconds count, values
    // below 0 counting as 0. None for any other text: the rotation then
    // stays on that message until stopped.
    static std::optional<std::int64_t> durationSeconds(std::string_view text);
    // The broadcast of one message as written: nothing in it can leave its
    // quotes. The player sends sayCommandWithFacts, which ends here.
    static std::string sayCommand(std::string_view message);
    // The same message to one player only: "tell <client number> "<message>"".
    static std::string tellCommand(std::string_view identifier, std::string_view message);
    // The text as it reaches the players: what the quotes of sayCommand hold.
    static std::string textAsBroadcast(std::string_view message);

private:
    using Clock = std::chrono::steady_clock;

    // Plays from the first message, which was due at `due`.
    void playFrom(Clock::time_point due);
    // False when the server refused it (the alert has been shown).
    bool broadcast(const std::string &message);
    // The next step is due `seconds` after `from`, or at once when that is past.
    void scheduleNextStep(Clock::time_point from, std::int64_t seconds);
    void cancelPendingStep();
    void countDown();
    void updateTransportButtons() { m_changes.notify(); }

    GameServer &m_server;
    Alerts &m_alerts;
    Scheduler &m_scheduler;
    Preferences &m_preferences;
    MessageEditingList &m_list;
    MessageFactsSource m_facts;
    SubscriptionId m_listSubscription = 0;

    bool m_playing = false;
    std::int64_t m_index = 0;
    // When the message now shown was due, and when the pending step is. Each
    // step counts from the last one's due time, so neither the exchange nor
    // the wait for the server's queue lengthens a message.
    Clock::time_point m_shownDue{};
    Clock::time_point m_nextDue = Clock::time_point::max();
    TimerId m_stepTimer = kNoTimer;
    // A once-a-second tick that only counts down for the status line.
    TimerId m_countdownTimer = kNoTimer;
    std::int64_t m_secondsLeft = 0;
    Observers<> m_changes;
};

} // namespace vx
