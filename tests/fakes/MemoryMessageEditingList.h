/*
 * Keeps message rows in a vector and tells subscribers after an edit. The rows change first and
 * the notification comes last, so a callback that reads count() or row() finds the new state.
 * Callbacks get no detail of what changed. Row indexes are plain positions: after a move, a
 * removal or a replacement, an index kept from before may name another row.
 */
#pragma once

#include "rotations/MessageEditingList.h"

#include <algorithm>
#include <set>

namespace vx {

// A message editing list held in memory only, with no rotation behind it:
// what the player and the Messages tab are tested over.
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

inline void MemoryMessageEditingList::setMessage(std::size_t index, const std::string &message)
{
    // at() throws on an index past the end, before anything changes or anyone is notified.
    m_rows.at(index).message = message;
    m_changes.notify();
}

inline void MemoryMessageEditingList::setDuration(std::size_t index, const std::string &duration)
{
    m_rows.at(index).duration = duration;
    m_changes.notify();
}

inline void MemoryMessageEditingList::moveRow(std::size_t from, std::size_t to)
{
    // A position past the end, or a move onto itself, changes nothing and notifies nobody.
    if (from >= m_rows.size() || to >= m_rows.size() || from == to)
        return;
    const auto first = m_rows.begin();
    // `to` is the row's position after the move. With rows A B C D, 0 to 2 rotates the first three
    // left and gives B C A D; 3 to 1 rotates the last three right and gives A D B C.
    if (from < to)
        std::rotate(first + from, first + from + 1, first + to + 1);
    else
        std::rotate(first + to, first + from, first + from + 1);
    m_changes.notify();
}

inline void MemoryMessageEditingList::removeRows(const std::vector<std::size_t> &indexes)
{
    // The set sorts the indexes and drops duplicates: {2, 0, 2} erases row 2 once, then row 0.
    const std::set<std::size_t> doomed(indexes.begin(), indexes.end());
    // From the back, so that every position still names the same row.
    for (auto it = doomed.rbegin(); it != doomed.rend(); ++it)
        if (*it < m_rows.size())
            m_rows.erase(m_rows.begin() + static_cast<std::ptrdiff_t>(*it));
    // Sent even when no index was in range.
    m_changes.notify();
}

inline SubscriptionId MemoryMessageEditingList::subscribeChanges(std::function<void()> callback)
{
    return m_changes.subscribe(std::move(callback));
}

inline void MemoryMessageEditingList::unsubscribeChanges(SubscriptionId id) { m_changes.unsubscribe(id); }

inline void MemoryMessageEditingList::addMessage(const std::string &message, const std::string &duration)
{
    m_rows.push_back({message, duration});
    m_changes.notify();
}

inline void MemoryMessageEditingList::replaceRows(std::vector<MessageRow> rows)
{
    m_rows = std::move(rows);
    m_changes.notify();
}

} // namespace vx
