/*
 * Keeps the rows in a vector and notifies the subscribers after changing it, so a callback that
 * reads the list back sees the new rows. A position out of range makes setMessage and setDuration
 * throw before anything changes, while moveRow and removeRows ignore it.
 */
#include "rotations/MemoryMessageEditingList.h"

#include <algorithm>
#include <set>

namespace vx {

void MemoryMessageEditingList::setMessage(std::size_t index, const std::string &message)
{
    m_rows.at(index).message = message;
    m_changes.notify();
}

void MemoryMessageEditingList::setDuration(std::size_t index, const std::string &duration)
{
    m_rows.at(index).duration = duration;
    m_changes.notify();
}

void MemoryMessageEditingList::moveRow(std::size_t from, std::size_t to)
{
    if (from >= m_rows.size() || to >= m_rows.size() || from == to)
        return;
    const auto first = m_rows.begin();
    // With A B C D, moving 0 to 2 rotates the first three rows left by one, giving B C A D; moving
    // 2 to 0 rotates them right, giving C A B D. Rows outside the two positions stay put.
    if (from < to)
        std::rotate(first + from, first + from + 1, first + to + 1);
    else
        std::rotate(first + to, first + from, first + from + 1);
    m_changes.notify();
}

void MemoryMessageEditingList::removeRows(const std::vector<std::size_t> &indexes)
{
    // Sorted and free of repeats, so a position given twice erases one row.
    const std::set<std::size_t> doomed(indexes.begin(), indexes.end());
    // From the back, so that every position still names the same row.
    for (auto it = doomed.rbegin(); it != doomed.rend(); ++it)
        if (*it < m_rows.size())
            m_rows.erase(m_rows.begin() + static_cast<std::ptrdiff_t>(*it));
    // Sent even when no position matched a row.
    m_changes.notify();
}

SubscriptionId MemoryMessageEditingList::subscribeChanges(std::function<void()> callback)
{
    return m_changes.subscribe(std::move(callback));
}

void MemoryMessageEditingList::unsubscribeChanges(SubscriptionId id) { m_changes.unsubscribe(id); }

void MemoryMessageEditingList::addMessage(const std::string &message, const std::string &duration)
{
    m_rows.push_back({message, duration});
    m_changes.notify();
}

void MemoryMessageEditingList::replaceRows(std::vector<MessageRow> rows)
{
    m_rows = std::move(rows);
    m_changes.notify();
}

} // namespace vx
