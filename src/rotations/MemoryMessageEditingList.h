#pragma once

#include "rotations/MessageEditingList.h"

namespace vx {

// A message editing list held in memory only, with no rotation behind it.
class MemoryMessageEditingList final : public MessageEditingList {
public:
    MemoryMessageEditingList() = default;
    explicit MemoryMessageEditingList(std::vector<MessageRow> rows) : m_rows(std::move(rows)) {}

    std::size_t count() const override { return m_rows.size(); }
    MessageRow row(std::size_t index) const override { return m_rows.at(index); }

    void setMessage(std::size_t index, const std::string &message) override;
    void setDuration(std::size_t index, const std::string &duration) override;
    void moveRow(std::size_t from, std::size_t to) override;
    void removeRows(const std::vector<std::size_t> &indexes) override;

    SubscriptionId subscribeChanges(std::function<void()> callback) override;
    void unsubscribeChanges(SubscriptionId id) override;

    void addMessage(const std::string &message, const std::string &duration);
    // Another rotation opened: every row replaced at once.
    void replaceRows(std::vector<MessageRow> rows);
    const std::vector<MessageRow> &rows() const { return m_rows; }

private:
    std::vector<MessageRow> m_rows;
    Observers<> m_changes;
};

} // namespace vx
