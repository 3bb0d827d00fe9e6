#pragma once

#include "base/Observers.h"
#include "rotations/RotationEntries.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace vx {

// One entry of the message editing list: the rotation's own entry type.
using MessageRow = MessageRotationInst;

// The working copy of the current message rotation, in play order, as the
// player and the Messages tab see it. The message store implements it; the
// player reads it afresh at every step, so edits made while playing count
// from the next step on.
class MessageEditingList {
public:
    virtual ~MessageEditingList() = default;

    virtual std::size_t count() const = 0;
    // `index` < count().
    virtual MessageRow row(std::size_t index) const = 0;

    // In-place edits from the table; the store marks the list as changed.
    virtual void setMessage(std::size_t index, const std::string &message) = 0;
    virtual void setDuration(std::size_t index, const std::string &duration) = 0;
    // Moves one row so that it ends up at `to` (both < count()); reordering
    // is not a change that asks to be saved.
    virtual void moveRow(std::size_t from, std::size_t to) = 0;
    // Removes the rows at these positions (any order, repeats ignored), as
    // the Delete key does with the table's selection.
    virtual void removeRows(const std::vector<std::size_t> &indexes) = 0;

    // Called after every change of the rows, whoever made it: edits, moves,
    // removals, additions and another rotation being opened.
    virtual SubscriptionId subscribeChanges(std::function<void()> callback) = 0;
    virtual void unsubscribeChanges(SubscriptionId id) = 0;
};

} // namespace vx
