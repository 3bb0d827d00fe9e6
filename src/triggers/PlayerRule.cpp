/*
 * Supplies the texts the records use for a rule's work: a reason built from the rule's name and a
 * fixed word for each kind of decision.
 */
#include "triggers/PlayerRule.h"

namespace vx {

std::string playerRuleRecordReason(const std::string &ruleName) { return "rule: " + ruleName; }

const char *playerRuleDecisionName(PlayerRuleDecision::Kind kind)
{
    switch (kind) {
    case PlayerRuleDecision::Kind::Tell:
        return "tell";
    case PlayerRuleDecision::Kind::Kick:
        return "kick";
    case PlayerRuleDecision::Kind::SetMapRotation:
        return "map rotation";
    case PlayerRuleDecision::Kind::SetPlaylist:
        return "playlist";
    }
    // Reached when the value is none of the enumerators. Without a default case, a compiler can
    // warn about a new kind that has no name here.
    return "";
}

} // namespace vx
