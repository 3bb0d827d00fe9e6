#pragma once

#include "rotations/MessageEditingList.h"
#include "rotations/RotationStore.h"
#include "rotations/RotationTraits.h"

namespace vx {

// The message rotations: the store over the message file. Its editing list
// is what the Messages tab shows and edits and what the player broadcasts,
// so it is that tab's MessageEditingList; changing a message or a duration
// in place marks the list, moving a row does not.
class CoDMessageRotation final : public RotationStore<MessageRotationTraits>, public MessageEditingList {
public:
    static constexpr const char *kAddMessageTitle = "Add Message to Rotation";

    using RotationStore::RotationStore;

    void addMessage(const std::string &message, const std::string &duration);
    // The Add Message sheet: it stays open for several messages, each added
    // as typed (the duration is the player's to read).
    void addMessageToRotation();

    std::size_t count() const override { return editingList().size(); }
    MessageRow row(std::size_t index) const override { return editingList().at(index); }
    void setMessage(std::size_t index, const std::string &message) override;
    void setDuration(std::size_t index, const std::string &duration) override;
    void moveRow(std::size_t from, std::size_t to) override;
    void removeRows(const std::vector<std::size_t> &indexes) override;
    SubscriptionId subscribeChanges(std::function<void()> callback) override
    {
        return m_rowChanges.subscribe(std::move(callback));
    }
    void unsubscribeChanges(SubscriptionId id) override { m_rowChanges.unsubscribe(id); }

protected:
    // The rows' followers (the table, the player's buttons) hear of changes
    // of the rows only, not of the label or the mark.
    void entriesChanged() override;

private:
    void editField(std::size_t index, std::string MessageRotationInst::*field, const std::string &text);

    Observers<> m_rowChanges;
};

} // namespace vx
