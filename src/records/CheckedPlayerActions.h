#pragma once

#include "base/Observers.h"
#include "players/PlayerInst.h"
#include "records/PlayerAction.h"
#include "records/RecordsContext.h"
#include "transport/RConResult.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vx {

// Kick, ban and temporary ban that act only on the player the administrator
// chose. Client numbers are reused the moment a player leaves, so just before
// the command the slot is read again ("teamstatus"); a slot that holds
// someone else now gets nothing. The refresh after the command checks that
// the player has gone and offers to send it again when he has not.
class CheckedPlayerActions final {
public:
    static constexpr const char *kChangedTitle = "Player Changed";
    static constexpr const char *kStillPresentTitle = "Player Still Present";
    // A check older than this when a refresh comes is dropped: the player
    // may well have come back since.
    static constexpr RecordTime kCheckLifetimeSeconds = 60;

    struct Options {
        std::string reason;                     // empty: none is sent
        std::optional<std::int64_t> banSeconds; // temporary ban only
        BanScope scope = BanScope::ThisServer;  // where a ban the console keeps holds
    };

    // The chosen players whose slot, as `current` lists it now, still holds
    // the same GUID and name (a bot's GUID of 0 says nothing: its slot is
    // compared too); for each other one a line in `changed`, when given,
    // says who holds the slot now.
    static std::vector<PlayerInst> stillInTheirSlots(const std::vector<PlayerInst> &chosen,
                                                     const std::vector<PlayerInst> &current,
                                                     std::vector<std::string> *changed = nullptr);

    explicit CheckedPlayerActions(RecordsContext context);
    ~CheckedPlayerActions();
    CheckedPlayerActions(const CheckedPlayerActions &) = delete;
    CheckedPlayerActions &operator=(const CheckedPlayerActions &) = delete;

    // On the selected rows, as the sheet confirmed it.
    void actOnSelection(PlayerActionKind kind, const Options &options);
    // On the given rows (the players the administrator chose, as listed then).
    void actOn(PlayerActionKind kind, const Options &options, const std::vector<PlayerInst> &chosen);

    void setRecords(AsyncRecords *records) { m_context.records = records; }
    bool hasPendingCheck() const { return m_pending.has_value(); }

private:
    struct Pending {
        PlayerActionKind kind;
        Options options;
        std::vector<PlayerInst> players;
        RecordTime at = 0;
    };

    // What a player's command did: reported, recorded, its ban kept.
    void record(PlayerActionKind kind, const Options &options, const PlayerInst &player, const RConReply &reply,
                std::vector<std::string> &failures, std::vector<PlayerInst> &sent);
    void checkLeft(const std::vector<PlayerInst> &rows);
    void offerAgain(const Pending &pending, const std::vector<PlayerInst> &stillThere);

    RecordsContext m_context;
    std::optional<Pending> m_pending;
    SubscriptionId m_subscription = 0;
    std::shared_ptr<CheckedPlayerActions *> m_self;
};

} // namespace vx
